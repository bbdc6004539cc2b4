#include "view_widgets.h"

#include "engine_model.h"
#include "panel_window.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace engine::view {

bool TakesUserInput(const CtrlAddress& at) {
    const Panel* panel = engine::FindPanel(at.panel);
    if (panel == nullptr || !panel->visible) return false;
    const Control* control = engine::FindControl(at.panel, at.control);
    return control != nullptr && control->visible && !control->dimmed;
}

void RequestRedraw(QWidget* widget, int control) {
    if (auto* window = qobject_cast<PanelWindow*>(widget->window())) window->MarkStale(control);
}

bool PostCtrlEvent(QWidget* widget, const CtrlAddress& at, int event) {
    if (!TakesUserInput(at)) {
        RequestRedraw(widget, at.control);
        return false;
    }
    engine::PostUserEvent(at.panel, at.control, event);
    return true;
}

void UserValue(QWidget* widget, const CtrlAddress& at, double value) {
    // The widget has already changed its look; when the model refuses, the
    // next frame puts the model's value back on screen.
    if (!engine::UserSetValue(at.panel, at.control, value)) RequestRedraw(widget, at.control);
}

// --- command button ----------------------------------------------------------

CommandButton::CommandButton(const CtrlAddress& at, QWidget* parent)
    : QPushButton(parent), at_(at) {
    setAutoDefault(false);
    // clicked comes from a completed mouse click (press and release on the
    // button) and from keyboard activation alike: both commit.
    connect(this, &QAbstractButton::clicked, this,
            [this] { PostCtrlEvent(this, at_, EVENT_COMMIT); });
}

void CommandButton::mousePressEvent(QMouseEvent* event) {
    // The press itself is an event of its own, raised before the button
    // knows whether the click will complete.
    if (event->button() == Qt::LeftButton && isEnabled()) {
        PostCtrlEvent(this, at_, EVENT_LEFT_CLICK);
    }
    QPushButton::mousePressEvent(event);
}

void CommandButton::keyPressEvent(QKeyEvent* event) {
    // A button outside a dialog ignores Enter by default; here Enter
    // activates the focused button as Space does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier && !event->isAutoRepeat()) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

// --- numeric edit ------------------------------------------------------------

NumericEdit::NumericEdit(const CtrlAddress& at, QWidget* parent) : QDoubleSpinBox(parent), at_(at) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setAccelerated(true);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    connect(this, &QDoubleSpinBox::valueChanged, this, &NumericEdit::UserChanged);
}

void NumericEdit::ShowValue(double value) {
    if (!std::isfinite(value)) return;
    const QSignalBlocker block(this);
    // Compare as the field would show it: a float or a value with more
    // digits than shown must not look like a change.
    const double scale = std::pow(10.0, decimals());
    const bool same = std::round(value * scale) == std::round(this->value() * scale);
    if (!same) setValue(value);
    shown_ = this->value();
}

void NumericEdit::UserChanged(double value) {
    // The field also reports the unchanged value when Enter is pressed;
    // only a real change is an event.
    if (value == shown_) return;
    shown_ = value;
    if (!TakesUserInput(at_)) {
        RequestRedraw(this, at_.control);
        return;
    }
    // Stored as the program's SetCtrlVal stores it (converted to the
    // control's type, held within its range); the next frame shows the
    // stored value should it differ from what was typed.
    SetCtrlVal(at_.panel, at_.control, value);
    engine::PostUserEvent(at_.panel, at_.control, EVENT_VAL_CHANGED);
    changed_ = true;
}

void NumericEdit::Commit() {
    changed_ = false;
    PostCtrlEvent(this, at_, EVENT_COMMIT);
}

void NumericEdit::stepBy(int steps) {
    QDoubleSpinBox::stepBy(steps);
    // An arrow step is a finished change of its own.
    if (changed_) Commit();
}

void NumericEdit::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The base class takes the typed text first (and may report a change).
    QDoubleSpinBox::keyPressEvent(event);
    if (enter) Commit();
}

void NumericEdit::focusOutEvent(QFocusEvent* event) {
    QDoubleSpinBox::focusOutEvent(event);
    if (changed_) Commit();
}

// --- switch ------------------------------------------------------------------

SwitchButton::SwitchButton(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
}

void SwitchButton::SetTexts(const QString& onText, const QString& offText) {
    onText_ = onText;
    offText_ = offText;
    update();
}

QSize SwitchButton::sizeHint() const {
    const QFontMetrics fm(font());
    const int text = std::max(fm.horizontalAdvance(onText_), fm.horizontalAdvance(offText_));
    return {44 + 6 + text, std::max(22, fm.height() + 6)};
}

void SwitchButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool on = isChecked();
    const int trackH = std::min(height() - 4, 20);
    const int trackW = trackH * 2;
    const QRectF track(1.5, (height() - trackH) / 2.0, trackW, trackH);
    const QPalette& pal = palette();

    QColor fill = on ? QColor(0x2e, 0x8b, 0x3e) : QColor(0xb8, 0xbc, 0xc2);
    if (!isEnabled()) fill = fill.lighter(130);
    p.setPen(QPen(fill.darker(130), 1));
    p.setBrush(fill);
    p.drawRoundedRect(track, trackH / 2.0, trackH / 2.0);

    const double knob = trackH - 4;
    const double knobX = on ? track.right() - 2 - knob : track.left() + 2;
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    p.setBrush(isDown() ? QColor(0xe0, 0xe0, 0xe0) : QColor(Qt::white));
    p.drawEllipse(QRectF(knobX, track.top() + 2, knob, knob));

    if (hasFocus()) {
        p.setPen(QPen(pal.color(QPalette::Highlight), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(track.adjusted(-1, -1, 1, 1), trackH / 2.0 + 1, trackH / 2.0 + 1);
    }

    p.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    const QRectF textRect(track.right() + 6, 0, width() - track.right() - 6, height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, on ? onText_ : offText_);
}

} // namespace engine::view
