// The window as a screen reader and a keyboard-only user meet it: the
// accessible tree (names, roles, values, descriptions), the announcements of
// the percentage bars, and the part labels and colour shape driven by keys.

#include "Controls.h"
#include "MainFixture.h"
#include "PageControl.h"
#include "WindowDriving.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <QtTest>

#include <memory>

namespace {

// Every node of an accessible tree, walked from its root through child(); each
// child must name its node as its parent, or a screen reader loses its way.
QList<QAccessibleInterface *> walkTree(QAccessibleInterface *root)
{
    // Breadth first: nodes leave `pending` at the front and children join at the back, so the root
    // comes first and a parent always precedes its children. The interfaces belong to Qt's
    // accessibility cache, and callers must not delete them.
    QList<QAccessibleInterface *> nodes;
    QList<QAccessibleInterface *> pending{root};
    while (!pending.isEmpty()) {
        QAccessibleInterface *node = pending.takeFirst();
        nodes.append(node);
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface *child = node->child(i);
            if (!child) {
                // A null child has nothing to visit; it is reported and the walk goes on with its
                // siblings.
                qWarning("a null child in the accessible tree");
                continue;
            }
            if (child->parent() != node)
                qWarning("a child whose parent is not the node that lists it");
            pending.append(child);
        }
    }
    return nodes;
}

// The node of `object` met while walking the window's tree; null when the
// tree does not reach it.
QAccessibleInterface *nodeOf(QWidget *window, QObject *object)
{
    // Looks through the walked tree rather than asking Qt for the object's own interface, which
    // would be found even if no parent listed it. Nodes without a QObject never match a real
    // `object`.
    for (QAccessibleInterface *node : walkTree(QAccessible::queryAccessibleInterface(window)))
        if (node->object() == object)
            return node;
    return nullptr;
}

// What a control shows a screen reader's user, for messages.
QString describe(QAccessibleInterface *node)
{
    // Some nodes, such as the items of a list, have no QObject behind them; they show "-" and an
    // empty object name.
    QObject *object = node->object();
    return QStringLiteral("%1 '%2' (%3)")
        .arg(object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("-"),
             object ? object->objectName() : QString(), node->text(QAccessible::Name));
}

// The value changes that the bars announce.
struct Announcement
{
    QString bar;
    int value;
    // Lets QCOMPARE compare whole lists, so order, number and values are checked at once.
    bool operator==(const Announcement &) const = default;
};
// Global because Qt's update handler is a plain function with no place for a context pointer.
// init() empties it, and a test empties it again just before the action it observes.
QList<Announcement> announcements;

// Update handler installed by init(). The event type is tested first because only a ValueChanged
// event may be cast to QAccessibleValueChangeEvent; changes from anything but a PercentBar, such
// as an edit, are dropped.
void recordAnnouncement(QAccessibleEvent *event)
{
    if (event->type() != QAccessible::ValueChanged)
        return;
    auto *bar = qobject_cast<PercentBar *>(event->object());
    if (!bar)
        return;
    announcements.append(
        {bar->objectName(), static_cast<QAccessibleValueChangeEvent *>(event)->value().toInt()});
}

// Counts the mouse buttons that reach any widget, to prove a run used none.
class MouseWatch : public QObject
{
public:
    // A filter on the application sees the events of every object, so no widget has to be watched
    // on its own. The destructor takes it off again, which limits the count to the watch's scope.
    MouseWatch() { qApp->installEventFilter(this); }
    ~MouseWatch() override { qApp->removeEventFilter(this); }
    int buttons = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // A single click adds at least two, its press and its release, so only a comparison
            // with zero is meaningful.
            ++buttons;
            break;
        default:
            break;
        }
        // False lets the event go on to its receiver: the watch counts and never blocks.
        return false;
    }
};

// The name Tab order lists use: the object name, or "box/text" for the radio items.
QString focusName(const QWidget *widget)
{
    // Reached when a Tab leaves no widget focused; tabTo() then lists "(none)" and stops on its
    // next turn.
    if (!widget)
        return QStringLiteral("(none)");
    // Radio items are told apart by their text, with the object name of their box in front;
    // editModeTabOrder() relies on the "RadioGroupAouB/" prefix.
    if (auto *radio = qobject_cast<const QRadioButton *>(widget))
        return radio->parentWidget()->objectName() + QLatin1Char('/') + radio->text();
    if (!widget->objectName().isEmpty())
        return widget->objectName();
    return QString::fromLatin1(widget->metaObject()->className());
}

// Presses Tab (or Shift+Tab) on the focused control until `target` has the
// focus; returns the names of the controls visited on the way, `target` last.
// Gives up after one round of the window.
QStringList tabTo(QWidget *target, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The list stays empty when `target` already has the focus. A target never reached is not
    // reported here: after 40 presses, or once nothing has the focus, the loop simply ends, so
    // callers compare focusWidget() with the target themselves.
    QStringList visited;
    for (int i = 0; i < 40 && QApplication::focusWidget() != target; ++i) {
        QWidget *focused = QApplication::focusWidget();
        if (!focused)
            break;
        // The key goes to the focused control, not to the window, so a control that keeps Tab for
        // itself would hold up the walk as it would a user.
        QTest::keyClick(focused, Qt::Key_Tab, modifiers);
        visited << focusName(QApplication::focusWidget());
    }
    return visited;
}

} // namespace

// Runs each test on a window of its own: init() makes a fixture and starts recording
// announcements, the test opens the window, and cleanup() undoes both. Most tests open it through
// start(), with a catalogue written for them; names() and spinnersNamedAfterTheirEdit() construct
// the form directly, because they need only what is set at construction. Questions raised by the
// window are answered from the fixture's script, which must be filled before the key or click that
// asks.
class TestAccessibility : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainFixture> m_fixture;
    // Plain pointer to the window of the running test, set by start() or by the test itself and
    // cleared by cleanup().
    TMainForm *w = nullptr;
    // The handler that was in place before init(), kept so that cleanup() can put it back.
    QAccessible::UpdateHandler m_previousHandler = nullptr;

    ScriptedDialogs &scripted() { return m_fixture->dialogs; }

    // The catalogue must be written before the window starts, which then opens on the first of
    // `materials`: bars() reads that material's parts without selecting anything.
    void start(const std::vector<TMatiere> &materials)
    {
        m_fixture->writeCatalogue(materials);
        w = m_fixture->start();
    }

    // Edit mode as a keyboard user enters it: Tab to "Modifier", Space.
    void modifyByKeyboard()
    {
        const QStringList visited = tabTo(w->ButtonModifier);
        QVERIFY2(QApplication::focusWidget() == w->ButtonModifier, qPrintable(visited.join(", ")));
        QTest::keyClick(w->ButtonModifier, Qt::Key_Space);
        // The part labels are enabled only in edit mode, so LabelA tells that Space really pressed
        // the button.
        QVERIFY(w->LabelA->isEnabled());
    }

    // Null when no widget has exactly this object name.
    QWidget *control(const QString &name) const { return w->findChild<QWidget *>(name); }

private slots:
    void initTestCase()
    {
        // As when a screen reader runs: Qt then sends its change events, here
        // to the update handler that each test installs.
        QPlatformAccessibility *platform =
            QGuiApplicationPrivate::platformIntegration()->accessibility();
        QVERIFY(platform);
        platform->setActive(true);
        // Without this check a run with accessibility off would record no announcement, and rows
        // that expect none would pass for the wrong reason.
        QVERIFY(QAccessible::isActive());
    }

    // Runs before every test and every data row, so no row sees the window, the script or the
    // announcements of the one before.
    void init()
    {
        m_fixture = std::make_unique<MainFixture>();
        announcements.clear();
        m_previousHandler = QAccessible::installUpdateHandler(recordAnnouncement);
    }
    void cleanup()
    {
        // The handler is restored before the fixture goes, so that nothing sent while it is torn
        // down reaches recordAnnouncement().
        QAccessible::installUpdateHandler(m_previousHandler);
        m_fixture.reset();
        w = nullptr;
    }

    void names_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");

        // Roles travel as int: the type given to << must be the one declared for the column, and
        // names() converts the node's role in the same way.
        const int edit = QAccessible::EditableText;
        const int button = QAccessible::Button;
        // A control's hint, where it has one, is its description.
        QTest::newRow("length") << "EditLongueur" << edit << "Longueur"
                                << "Donner longueur du prisme";
        QTest::newRow("width") << "EditLargeur" << edit << "Largeur"
                               << "";
        QTest::newRow("height") << "EditHauteur" << edit << "Hauteur"
                                << "";
        QTest::newRow("diameter") << "EditDiametre" << edit << "Diamètre"
                                  << "Indiquer la valeur au Diamètre";
        QTest::newRow("cylinder height") << "EditHauteurCylindre" << edit << "Hauteur du cylindre"
                                         << "";
        QTest::newRow("known volume") << "EditVolumeConnu" << edit << "Volume connu"
                                      << "";
        QTest::newRow("description memo")
            << "MemoDescription" << edit << "Description & Caractéristiques"
            << "";
        QTest::newRow("applications memo") << "MemoApplications" << edit << "Applications"
                                           << "";
        QTest::newRow("density") << "EditDensite" << edit << "Densité"
                                 << "";
        QTest::newRow("transparent")
            << "CheckBoxTransparent" << int(QAccessible::CheckBox) << "Transparent"
            << "";
        QTest::newRow("colour shape") << "ShapeColor" << button << "Couleur"
                                      << "Choisir la couleur de la matière";
        QTest::newRow("part A label") << "LabelA" << button << "Part A"
                                      << "Changer le pourcentage de la part A";
        QTest::newRow("part B label") << "LabelB" << button << "Part B"
                                      << "Changer le pourcentage de la part B";
        QTest::newRow("part A bar") << "GaugeA" << int(QAccessible::ProgressBar) << "Part A"
                                    << "Pour modifier ma valeur, cliquez sur le \"A :\"";
        QTest::newRow("part B bar") << "GaugeB" << int(QAccessible::ProgressBar) << "Part B"
                                    << "Pour modifier ma valeur, cliquez sur le \"B :\"";
        QTest::newRow("new") << "ButtonAjouter" << button << "Nouveau"
                             << "";
        QTest::newRow("about") << "BitBtn1" << button << "À Propos"
                               << "";
        QTest::newRow("quit") << "BitBtn2" << button << "Quitter"
                              << "";
        // A label's accessible name is its text. No result has been computed here, so the bowls
        // still show their initial texts, and what they stand for comes from the description
        // alone.
        QTest::newRow("upper bowl")
            << "LabelResSup" << int(QAccessible::StaticText) << "LabelResSup"
            << "bol supérieur";
        QTest::newRow("lower bowl")
            << "LabelResInf" << int(QAccessible::StaticText) << "LabelResInf"
            << "bol inférieur";
        QTest::newRow("recap volume")
            << "LabelRecapVol" << int(QAccessible::StaticText) << "Volume : "
            << "";
    }

    // Each control, found by walking the window's tree, says what it is.
    void names()
    {
        QFETCH(QString, object);
        QFETCH(int, role);
        QFETCH(QString, name);
        QFETCH(QString, description);
        // Built without start(): names, roles and hints have to be in place as soon as the form is
        // constructed, before any material is loaded.
        MainForm = new TMainForm;
        w = MainForm;
        QWidget *widget = control(object);
        QVERIFY(widget);

        QAccessibleInterface *node = nodeOf(w, widget);
        // The control exists at this point, so a null node means that some parent on the way does
        // not list it.
        QVERIFY2(node, "not reached from the window's accessible tree");
        QCOMPARE(int(node->role()), role);
        QCOMPARE(node->text(QAccessible::Name), name);
        QCOMPARE(node->text(QAccessible::Description), description);
    }

    void spinnersNamedAfterTheirEdit_data()
    {
        QTest::addColumn<QString>("spinner");
        QTest::addColumn<QString>("edit");
        QTest::newRow("length") << "UpDownLongueur"
                                << "EditLongueur";
        QTest::newRow("width") << "UpDownLargeur"
                               << "EditLargeur";
        QTest::newRow("height") << "UpDownHauteur"
                                << "EditHauteur";
        QTest::newRow("diameter") << "UpDownDiametre"
                                  << "EditDiametre";
        // The spelling with a double l is the widget's real object name; findChild() matches it
        // letter for letter.
        QTest::newRow("cylinder height") << "UpDownHauteurCyllindre"
                                         << "EditHauteurCylindre";
    }

    void spinnersNamedAfterTheirEdit()
    {
        QFETCH(QString, spinner);
        QFETCH(QString, edit);
        MainForm = new TMainForm;
        w = MainForm;
        auto *spin = w->findChild<SpinButton *>(spinner);
        QVERIFY(spin);
        const QString editName = control(edit)->accessibleName();
        // Guards the next comparison, which two empty names would satisfy.
        QVERIFY(!editName.isEmpty());
        QCOMPARE(spin->accessibleName(), editName);
        // Each arrow is a button of its own and has to make sense when read alone: for an edit
        // named "Longueur" they are "Longueur : augmenter" and "Longueur : diminuer".
        const QList<std::pair<QWidget *, QString>> arrows = {
            {spin->upArrow(), editName + QStringLiteral(" : augmenter")},
            {spin->downArrow(), editName + QStringLiteral(" : diminuer")}};
        for (const auto &[arrow, name] : arrows) {
            QAccessibleInterface *node = nodeOf(w, arrow);
            QVERIFY(node);
            QCOMPARE(node->role(), QAccessible::Button);
            QCOMPARE(node->text(QAccessible::Name), name);
        }
    }

    // No control the user can act on is silent, nor announced with the title
    // of the group box around it; each box is announced with its own title.
    void everyControlNamed()
    {
        start({material("Résine PU", 1.10, 60, 40)});
        int checked = 0;
        for (QAccessibleInterface *node : walkTree(QAccessible::queryAccessibleInterface(w))) {
            // Boxes are checked and set aside first, because the rule further down, that a name
            // must differ from the box's title, would fail on the box itself.
            if (auto *box = qobject_cast<QGroupBox *>(node->object())) {
                QCOMPARE(node->role(), QAccessible::Grouping);
                QCOMPARE(node->text(QAccessible::Name), box->title());
                continue;
            }
            // The role counts as well as the focus, so that a button or a bar that takes no focus
            // is still checked.
            const bool interactive = node->state().focusable ||
                                     node->role() == QAccessible::Button ||
                                     node->role() == QAccessible::ProgressBar;
            // The window itself can match too, but it is not a control.
            if (!interactive || node->object() == w)
                continue;
            ++checked;
            const QString name = node->text(QAccessible::Name);
            QVERIFY2(!name.trimmed().isEmpty(), qPrintable(describe(node)));
            // A name given to the control itself may be its box's title ("Couleur").
            auto *widget = qobject_cast<QWidget *>(node->object());
            // Only a name set on this very widget is accepted as it stands; a name that Qt took
            // from elsewhere goes on to the box check.
            if (widget && widget->accessibleName() == name)
                continue;
            // Climbs through all the ancestors, so the title of an outer box is refused as well as
            // that of the nearest one. A node without a QObject has no ancestors to climb and was
            // checked for an empty name only.
            for (QObject *up = node->object(); up; up = up->parent())
                if (auto *box = qobject_cast<QGroupBox *>(up))
                    QVERIFY2(name != box->title(), qPrintable(describe(node)));
        }
        QVERIFY(checked >= 30); // the walk reached the controls of all three pages
        // The drop-down's own name is its text where screen readers take its
        // name from a label; its edit, where the typing goes, is named.
        QCOMPARE(w->ComboBoxMatiere->accessibleName(), QStringLiteral("Matière"));
        QAccessibleInterface *comboEdit = nodeOf(w, w->ComboBoxMatiere->lineEdit());
        QVERIFY(comboEdit);
        QCOMPARE(comboEdit->text(QAccessible::Name), QStringLiteral("Matière"));
    }

    void bars_data()
    {
        QTest::addColumn<int>("partA");
        QTest::addColumn<int>("partB");
        QTest::newRow("60/40") << 60 << 40;
        // The two ends of the range, where a wrong minimum or maximum would show.
        QTest::newRow("0/100") << 0 << 100;
        QTest::newRow("100/0") << 100 << 0;
    }

    // The bars read as progress bars from 0 to 100 at the shown material's parts.
    void bars()
    {
        QFETCH(int, partA);
        QFETCH(int, partB);
        start({material("P", 1.0, partA, partB)});
        const std::pair<PercentBar *, int> expected[] = {{w->GaugeA, partA}, {w->GaugeB, partB}};
        for (const auto &[bar, value] : expected) {
            // The bar's own value comes first, so that a failure tells a wrong bar from a wrong
            // accessible value.
            QCOMPARE(bar->progress(), value);
            QAccessibleInterface *node = nodeOf(w, bar);
            QVERIFY(node);
            QCOMPARE(node->role(), QAccessible::ProgressBar);
            QAccessibleValueInterface *values = node->valueInterface();
            QVERIFY(values);
            QCOMPARE(values->minimumValue().toInt(), 0);
            QCOMPARE(values->maximumValue().toInt(), 100);
            QCOMPARE(values->currentValue().toInt(), value);
            QCOMPARE(node->text(QAccessible::Value), QString::number(value) + QStringLiteral(" %"));
            // Read-only: the value is changed through the part's label only.
            values->setCurrentValue(value == 50 ? 51 : 50);
            // The value tried always differs from the one shown (60 tries 50, and 50 would try
            // 51), so a write that went through would be seen here.
            QCOMPARE(bar->progress(), value);
        }
    }

    void barsAnnounceChanges_data()
    {
        QTest::addColumn<int>("firstA");
        QTest::addColumn<int>("firstB");
        QTest::addColumn<int>("secondA");
        QTest::addColumn<int>("secondB");
        QTest::newRow("both change") << 60 << 40 << 70 << 30;
        // The parts add up to 95 in the second material: one bar can change alone only if the sum
        // is not kept at 100.
        QTest::newRow("only A changes") << 60 << 40 << 55 << 40;
        QTest::newRow("only B changes") << 50 << 50 << 50 << 45;
        QTest::newRow("none changes") << 50 << 50 << 50 << 50;
    }

    // Picking another material with the arrow keys announces the bars that
    // change, once each, with their new value.
    void barsAnnounceChanges()
    {
        QFETCH(int, firstA);
        QFETCH(int, firstB);
        QFETCH(int, secondA);
        QFETCH(int, secondB);
        start({material("Un", 1.0, firstA, firstB), material("Deux", 1.0, secondA, secondB)});
        QCOMPARE(w->ComboBoxMatiere->currentText(), QStringLiteral("Un"));
        // Showing the first material may already have announced values; only those caused by the
        // key count.
        announcements.clear();

        QTest::keyClick(w->ComboBoxMatiere, Qt::Key_Down);
        QCOMPARE(w->ComboBoxMatiere->currentText(), QStringLiteral("Deux"));
        QList<Announcement> expected;
        // Built in the order the bars announce, A before B: 60/40 to 70/30 expects GaugeA 70 then
        // GaugeB 30, and a repeated or swapped announcement fails. Equal parts on both sides
        // expect an empty list.
        if (secondA != firstA)
            expected.append({QStringLiteral("GaugeA"), secondA});
        if (secondB != firstB)
            expected.append({QStringLiteral("GaugeB"), secondB});
        QCOMPARE(announcements, expected);
    }

    // Outside edit mode Tab never stops on the part labels or the shape.
    void readOnlyTabSkipsThem()
    {
        start({material("P", 1.0, 60, 40)});
        const QStringList visited = tabTo(w->ComboBoxMatiere);
        QCOMPARE(QApplication::focusWidget(), w->ComboBoxMatiere);
        for (const char *name : {"LabelA", "LabelB", "ShapeColor"})
            QVERIFY2(!visited.contains(name), qPrintable(visited.join(", ")));
    }

    // In edit mode they come right after their neighbours.
    void editModeTabOrder()
    {
        start({material("P", 1.0, 60, 40)});
        modifyByKeyboard();
        QStringList visited = tabTo(w->ShapeColor);
        QCOMPARE(QApplication::focusWidget(), w->ShapeColor);
        // The last name visited is the target itself, so the stop before it is at size() - 2,
        // which needs two entries.
        QVERIFY(visited.size() >= 2);
        QCOMPARE(visited.at(visited.size() - 2), QStringLiteral("CheckBoxTransparent"));
        QTest::keyClick(w->ShapeColor, Qt::Key_Tab);
        QCOMPARE(focusName(QApplication::focusWidget()), QStringLiteral("EditDensite"));

        visited = tabTo(w->LabelA);
        QCOMPARE(QApplication::focusWidget(), w->LabelA);
        // Only the prefix is compared, since the radio item that takes the focus depends on which
        // one is checked.
        QVERIFY(visited.at(visited.size() - 2).startsWith(QLatin1String("RadioGroupAouB/")));
        QTest::keyClick(w->LabelA, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->LabelB);
        QTest::keyClick(w->LabelB, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->ButtonAjouter);
        // Backwards from the button, to check that Shift+Tab meets the labels in the reverse
        // order.
        QTest::keyClick(w->ButtonAjouter, Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), w->LabelB);
    }

    void pressKeys_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("presses");

        const int none = Qt::NoModifier;
        // Five keys for each of the three controls. The row names are joined from a QByteArray
        // because two plain C strings cannot be added.
        for (const char *object : {"LabelA", "LabelB", "ShapeColor"}) {
            const QByteArray o(object);
            QTest::newRow(o + " Space") << object << int(Qt::Key_Space) << none << true;
            QTest::newRow(o + " Return") << object << int(Qt::Key_Return) << none << true;
            // The keypad's Enter is another key code than Return and carries KeypadModifier, so a
            // handler that refuses every modifier would miss it.
            QTest::newRow(o + " keypad Enter")
                << object << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
            QTest::newRow(o + " letter") << object << int(Qt::Key_A) << none << false;
            // The same key as the first row, so this one fails if the modifiers are ignored.
            QTest::newRow(o + " Ctrl+Space")
                << object << int(Qt::Key_Space) << int(Qt::ControlModifier) << false;
        }
    }

    // Space and Enter do what a click does; other keys do nothing.
    void pressKeys()
    {
        QFETCH(QString, object);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, presses);
        start({material("P", 1.0, 60, 40)});
        modifyByKeyboard();
        QWidget *target = control(object);
        tabTo(target);
        QCOMPARE(QApplication::focusWidget(), target);

        const bool colour = target == w->ShapeColor;
        // An answer is queued only where a question is due. A key that wrongly acts finds the
        // queue empty and is recorded as an unexpected question.
        if (presses) {
            if (colour)
                scripted().answerColor(QColor(0x20, 0x40, 0x60));
            else
                scripted().answerInput(QStringLiteral("25"));
        }
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        QCOMPARE(scripted().colorRequests.size(), presses && colour ? 1 : 0);
        QCOMPARE(scripted().inputs.size(), presses && !colour ? 1 : 0);
        // White is the colour the shape starts with, so it also shows that a press on a label
        // leaves the colour alone.
        QCOMPARE(w->ShapeColor->brushColor(),
                 presses && colour ? QColor(0x20, 0x40, 0x60) : QColor(Qt::white));
        // Only the bar of the pressed label moves: 25 typed for part A leaves part B at 40, with
        // no adjustment to make 100.
        QCOMPARE(w->GaugeA->progress(), presses && target == w->LabelA ? 25 : 60);
        QCOMPARE(w->GaugeB->progress(), presses && target == w->LabelB ? 25 : 40);
        // The control keeps the focus after its dialog, so the user can go on with Tab from the
        // same place.
        QCOMPARE(QApplication::focusWidget(), target);
        QCOMPARE(scripted().unusedAnswers(), 0);
    }

    // A wrong number typed after a key press is shown in the error box, as
    // after a click, and the bar keeps its value.
    void keyPressErrorShown()
    {
        start({material("P", 1.0, 60, 40)});
        modifyByKeyboard();
        tabTo(w->LabelB);
        scripted().answerInput(QStringLiteral("abc"));
        QTest::keyClick(w->LabelB, Qt::Key_Space);
        // Comparing the whole list also checks that the error was shown once only.
        QCOMPARE(scripted().errors, QStringList({"'abc' is not a valid integer value."}));
        QCOMPARE(w->GaugeB->progress(), 40);
    }

    void clickLeavesFocus_data()
    {
        QTest::addColumn<QString>("object");
        QTest::newRow("part A") << "LabelA";
        QTest::newRow("part B") << "LabelB";
        QTest::newRow("colour") << "ShapeColor";
    }

    // With the mouse nothing changes: the click runs its handler and the focus
    // stays where it was.
    void clickLeavesFocus()
    {
        QFETCH(QString, object);
        start({material("P", 1.0, 60, 40)});
        click(w->ButtonModifier);
        // The focus is put on a control other than the target, so that a click which takes it
        // would be noticed.
        w->EditDensite->setFocus();
        QWidget *target = control(object);
        if (target == w->ShapeColor)
            scripted().answerColor(QColor(Qt::red));
        else
            scripted().answerInput(QStringLiteral("10"));
        click(target);
        // The answer was used, so the click did reach its handler; without this the focus checks
        // would also pass on a click that did nothing.
        QCOMPARE(scripted().unusedAnswers(), 0);
        QCOMPARE(QApplication::focusWidget(), w->EditDensite);
        QVERIFY(!target->hasFocus());
    }

    void screenReaderPress_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<bool>("editing");
        for (const char *object : {"LabelA", "LabelB", "ShapeColor"}) {
            // The two rows differ only in whether "Modifier" was clicked first.
            QTest::newRow(QByteArray(object) + " editing") << object << true;
            QTest::newRow(QByteArray(object) + " read-only") << object << false;
        }
    }

    // A screen reader's "press" does what a click does, only while enabled.
    void screenReaderPress()
    {
        QFETCH(QString, object);
        QFETCH(bool, editing);
        start({material("P", 1.0, 60, 40)});
        if (editing)
            click(w->ButtonModifier);
        QWidget *target = control(object);
        QAccessibleInterface *node = nodeOf(w, target);
        QVERIFY(node);
        QAccessibleActionInterface *actions = node->actionInterface();
        // The interface has to exist in read-only mode too; there it just does not offer the
        // press.
        QVERIFY(actions);
        QCOMPARE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()),
                 editing);
        QCOMPARE(node->state().disabled, !editing);

        const bool colour = target == w->ShapeColor;
        if (editing) {
            if (colour)
                scripted().answerColor(QColor(Qt::green));
            else
                scripted().answerInput(QStringLiteral("33"));
        }
        // Called in read-only mode as well, where the action is not offered: a screen reader may
        // still ask for it, and nothing must happen.
        actions->doAction(QAccessibleActionInterface::pressAction());
        // Lets a press that was posted rather than run at once take effect before the counts are
        // read.
        QCoreApplication::processEvents();
        // One question in all when editing, whichever dialog it belongs to; none in read-only
        // mode.
        QCOMPARE(scripted().colorRequests.size() + scripted().inputs.size(), editing ? 1 : 0);
        QCOMPARE(scripted().unusedAnswers(), 0);
    }

    // The whole job on the material page without a mouse: A to 70 %, B to
    // 30 %, a colour, saved.
    void keyboardOnly()
    {
        start({material("P", 1.0, 60, 40)});
        // Watches from here to the end of the test; opening the window is not counted.
        MouseWatch mouse;
        announcements.clear();
        QCOMPARE(QApplication::focusWidget(), w->ComboBoxMatiere);
        modifyByKeyboard();

        tabTo(w->LabelA);
        QCOMPARE(QApplication::focusWidget(), w->LabelA);
        scripted().answerInput(QStringLiteral("70"));
        // From here on the keys go to whatever has the focus, as they would from a real keyboard,
        // so a focus lost after a dialog would break the steps that follow.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(w->GaugeA->progress(), 70);
        // The prompt shows that the question was about part A, which the new value alone would not
        // prove.
        QCOMPARE(scripted().inputs.last().prompt, QStringLiteral("Pourcentage de la part A"));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->LabelB);
        scripted().answerInput(QStringLiteral("30"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(w->GaugeB->progress(), 30);

        // The shape comes before the part labels in Tab order, so this walk goes on past the last
        // control and round to the top of the window.
        tabTo(w->ShapeColor);
        QCOMPARE(QApplication::focusWidget(), w->ShapeColor);
        scripted().answerColor(QColor(0x12, 0x34, 0x56));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(w->ShapeColor->brushColor(), QColor(0x12, 0x34, 0x56));

        tabTo(w->ButtonEnregistrer);
        QCOMPARE(QApplication::focusWidget(), w->ButtonEnregistrer);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(!w->LabelA->isEnabled()); // saved: back to read-only

        QCOMPARE(mouse.buttons, 0);
        // Exactly the two changes made, in order: neither choosing the colour nor saving announces
        // a bar again.
        QCOMPARE(announcements, QList<Announcement>({{"GaugeA", 70}, {"GaugeB", 30}}));
        // Read back from the catalogue, so this checks what was saved and not what the window
        // shows.
        const std::vector<TMatiere> saved = m_fixture->readCatalogue();
        QCOMPARE(saved.size(), std::size_t(1));
        QCOMPARE(int(saved[0].PartA), 70);
        QCOMPARE(int(saved[0].PartB), 30);
        // Red is in the lowest byte and blue in the third: red 0x12, green 0x34 and blue 0x56 make
        // 0x00563412.
        QCOMPARE(saved[0].Couleur, std::uint32_t(0x00563412));
        QVERIFY(scripted().errors.isEmpty());
    }

    // The results read as text, each label its own text.
    void resultsReadAsText()
    {
        start({material("Résine PU", 1.10, 60, 40)});
        clickTab(w->PageControl, VolumePage);
        typeOver(w->EditVolumeConnu, QStringLiteral("1000"));
        clickTab(w->PageControl, MaterialPage);
        clickTab(w->PageControl, ResultPage);
        // The labels are read only once the result page has really opened.
        QCOMPARE(w->PageControl->activePageIndex(), int(ResultPage));

        // The bowls alone have a description; the recap labels must have an empty one, as their
        // text already says what it is.
        const std::pair<QLabel *, QString> labels[] = {
            {w->LabelRecapVol, QString()},     {w->LabelRecapForme, QString()},
            {w->LabelRecapMatiere, QString()}, {w->LabelRecapDensite, QString()},
            {w->LabelRecapPoids, QString()},   {w->LabelResSup, "bol supérieur"},
            {w->LabelResInf, "bol inférieur"}};
        // A set drops duplicates, so two labels with the same text would leave fewer than seven
        // entries.
        QSet<QString> texts;
        for (const auto &[label, description] : labels) {
            const QString text = label->text();
            texts.insert(text);
            QAccessibleInterface *node = nodeOf(w, label);
            QVERIFY2(node, qPrintable(label->objectName()));
            QCOMPARE(node->role(), QAccessible::StaticText);
            QCOMPARE(node->text(QAccessible::Name), text);
            QCOMPARE(node->text(QAccessible::Description), description);
            QAccessibleTextInterface *reading = node->textInterface();
            QVERIFY2(reading, qPrintable(label->objectName()));
            QCOMPARE(reading->characterCount(), int(text.size()));
            QCOMPARE(reading->text(0, reading->characterCount()), text);
            // The end offset is exclusive: 2 to 5 is three characters, the same as mid(2, 3).
            QCOMPARE(reading->text(2, 5), text.mid(2, 3));
            // Word by word reading starts with everything before the first space, which is what
            // section() returns. The two offsets are outputs that the call requires; they are not
            // compared.
            int start = -1, end = -1;
            QCOMPARE(reading->textAtOffset(0, QAccessible::WordBoundary, &start, &end),
                     text.section(QLatin1Char(' '), 0, 0));
        }
        QCOMPARE(texts.size(), 7); // every label shows a text of its own
        // A figure with its unit has replaced the initial text "LabelResSup", so the texts
        // compared above are computed results.
        QVERIFY(w->LabelResSup->text().contains(QLatin1String(" g")));
    }
};

// Supplies main() with a QApplication. The class is declared in this .cpp, so its moc output has
// to be included here, after it.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
