#include <QtTest>

// Placeholder until this suite is written; it fails so that it cannot pass unnoticed.
class Placeholder : public QObject
{
    Q_OBJECT
private slots:
    void notWrittenYet() { QFAIL("suite not written yet"); }
};

QTEST_MAIN(Placeholder)
#include "tst_pageflow.moc"
