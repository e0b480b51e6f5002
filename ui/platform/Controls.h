#pragma once

// Small controls that Qt lacks in exactly the form the program needs, and what
// they show to assistive technology (screen readers).

#include "NumberText.h" // StepDirection

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStringList>
#include <QWidget>

#include <functional>

class QPushButton;
class QRadioButton;
class QToolButton;

// A pair of up and down arrows, stacked, with a position of its own from -100
// to 100 (0 at start, no wrap-around). A click is reported, with its direction,
// only when the position moves; holding an arrow repeats. Not a Tab stop.
class SpinButton : public QWidget
{
    Q_OBJECT
public:
    explicit SpinButton(QWidget *parent = nullptr);

    std::function<void(QObject *sender, StepDirection direction)> OnClick;

    int position() const { return m_position; }
    // What a click on an arrow does.
    void step(StepDirection direction);

    static constexpr int Min = -100;
    static constexpr int Max = 100;

    QToolButton *upArrow() const { return m_up; }
    QToolButton *downArrow() const { return m_down; }

    // Names the spinner and its two arrows for screen readers after the edit
    // it steps ("Longueur", "Longueur : augmenter", "Longueur : diminuer").
    void nameAfter(const QString &editName);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void releaseArrows();

    int m_position = 0;
    QToolButton *m_up;
    QToolButton *m_down;
};

// A horizontal percentage bar, range 0 to 100: filled in its colour in
// proportion, the value shown as "42%" centred on it. A value set outside the
// range is clamped. Screen readers see a progress bar from 0 to 100 and are
// told when its value changes.
class PercentBar : public QWidget
{
    Q_OBJECT
public:
    explicit PercentBar(QWidget *parent = nullptr);

    int progress() const { return m_progress; }
    void setProgress(int value);

    QColor foreColor() const { return m_foreColor; }
    void setForeColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_progress = 0;
    QColor m_foreColor = Qt::blue;
};

// A rectangle filled with a colour, with a black outline, and a mouse-button
// release event (disabled, it takes no mouse input). Tab gives it the focus
// (a click does not); Space or Enter then raises the event as a left-button
// release. Screen readers see a button.
class ColorShape : public QWidget
{
    Q_OBJECT
public:
    explicit ColorShape(QWidget *parent = nullptr);

    std::function<void(QObject *sender, Qt::MouseButton button)> OnMouseUp;

    QColor brushColor() const { return m_brush; }
    void setBrushColor(const QColor &color);

    // What Space, Enter and a screen reader's "press" do: the left-button
    // release event, through the handler guard. Nothing while disabled.
    void press();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QColor m_brush = Qt::white;
};

// A plain-text label with a click event (disabled, it is greyed and takes no
// clicks). Tab gives it the focus (a click does not); Space or Enter then
// clicks it. Screen readers see a button.
class ClickLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ClickLabel(const QString &text, QWidget *parent = nullptr);

    std::function<void(QObject *sender)> OnClick;

    // What Space, Enter and a screen reader's "press" do: the click event,
    // through the handler guard. Nothing while disabled.
    void click();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_pressed = false;
};

// A group box with two radio choices side by side; itemIndex 0 is the first.
// The group is a single Tab stop, on its selected choice.
class RadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    RadioGroup(const QString &title, const QString &first, const QString &second,
               QWidget *parent = nullptr);

    int itemIndex() const;
    void setItemIndex(int index);

    QRadioButton *item(int index) const { return index == 0 ? m_first : m_second; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateTabStop();

    QRadioButton *m_first;
    QRadioButton *m_second;
};

// A multi-line text field that wraps long lines and is read as its displayed
// lines.
class Memo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit Memo(QWidget *parent = nullptr);

    // One entry per line on screen: each piece of a wrapped line is a line of
    // its own; a last line that is empty is not counted.
    QStringList displayedLines() const;

    // Empties the field, then appends each line.
    void setLines(const QStringList &lines);
};

// Lets screen readers read a label's text as text (character by character,
// word by word), not only as its name; `description` says what the text is
// about ("bol supérieur"), or is empty.
void exposeAsText(QLabel *label, const QString &description = {});

// A push button that neither Enter nor Esc presses by itself: in the program's
// windows those keys belong to the fields.
QPushButton *quietButton(QWidget *parent, const char *objectName, const QString &caption);
