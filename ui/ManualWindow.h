#pragma once

// One page of the operators' manual at a time, in a window of its own, with
// the links between pages followed. Esc closes it.

#include <QUrl>
#include <QWidget>

class QTextBrowser;

class ManualWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ManualWindow(QWidget *parent = nullptr);

    void showPage(const QUrl &page);
    QUrl page() const;
    QTextBrowser *browser() const { return m_browser; }

private:
    QTextBrowser *m_browser;
};
