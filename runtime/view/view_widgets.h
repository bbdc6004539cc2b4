// The Qt widgets that stand for the engine's controls and turn a person's
// input into engine events.
//
// No widget calls a program callback. Input is written into the model and
// queued as engine events (engine::PostUserEvent, engine::UserSetValue); the
// event loop delivers them in ProcessSystemEvents or RunUserInterface. A
// widget that the model refuses input for (the control was dimmed or hidden,
// or its panel hidden, a moment before the screen showed it) asks its panel
// window to draw the control from the model again.
#pragma once

#include <QAbstractButton>
#include <QDoubleSpinBox>
#include <QPushButton>

namespace engine::view {

// The control a widget mirrors.
struct CtrlAddress {
    int panel = 0;
    int control = 0;
};

// True when the model lets the user act on the control now: its panel is
// shown, the control is visible and not dimmed.
bool TakesUserInput(const CtrlAddress& at);

// Queues one control event when the control takes input; otherwise asks for a
// redraw of the control. Returns whether the event was queued.
bool PostCtrlEvent(QWidget* widget, const CtrlAddress& at, int event);

// The user set a value (ring pick, box ticked, button toggled): the model
// stores it, coerced as the program's SetCtrlVal would, and queues
// EVENT_VAL_CHANGED then EVENT_COMMIT. A refused action redraws the control.
void UserValue(QWidget* widget, const CtrlAddress& at, double value);

// Asks the panel window that holds `widget` to draw control `control` from the
// model at the next frame, whatever its revision says.
void RequestRedraw(QWidget* widget, int control);

// Command button: a mouse press raises EVENT_LEFT_CLICK, the completed click
// EVENT_COMMIT. Space or Enter on the focused button raises EVENT_COMMIT only.
class CommandButton : public QPushButton {
    Q_OBJECT
  public:
    CommandButton(const CtrlAddress& at, QWidget* parent);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    CtrlAddress at_;
};

// Numeric edit. Every change of the value by the user (typing, arrows, wheel)
// is stored in the model and raises EVENT_VAL_CHANGED. Enter raises
// EVENT_COMMIT; so does leaving the field after a change, and each arrow step.
class NumericEdit : public QDoubleSpinBox {
    Q_OBJECT
  public:
    NumericEdit(const CtrlAddress& at, QWidget* parent);

    // Shows a value from the model without raising anything. The field is
    // left alone when it already shows the value, so a person typing into it
    // keeps the cursor where it is.
    void ShowValue(double value);

    void stepBy(int steps) override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void UserChanged(double value);
    void Commit();

    CtrlAddress at_;
    double shown_ = 0;     // the value last shown or stored, as the field rounds it
    bool changed_ = false; // a change not yet committed
};

// Two-state switch: a small slide switch with the on text (value 1) or the off
// text (value 0) beside it. Checkable; a click flips it.
class SwitchButton : public QAbstractButton {
    Q_OBJECT
  public:
    explicit SwitchButton(QWidget* parent);
    void SetTexts(const QString& onText, const QString& offText);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString onText_ = QStringLiteral("On");
    QString offText_ = QStringLiteral("Off");
};

} // namespace engine::view
