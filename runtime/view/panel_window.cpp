/*
 * Builds and updates the top-level window for one panel of the model. Sync compares the Panel with
 * what was last drawn: it deletes widgets for controls that went away or changed kind, creates new
 * ones through Create, and redraws through Draw only the controls whose revision moved or that
 * MarkStale flagged. It then restacks the widgets and shows or hides the window. Create wires user
 * input back to the program through UserValue. Draw sets geometry and enablement and delegates
 * kind-specific state to DrawValue and captions to DrawLabel.
 */
#include "panel_window.h"

#include "graph_view.h"
#include "view_style.h"
#include "view_widgets.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace engine::view {

namespace {

// The value as a number, for the numeric kinds; nothing for text or none.
bool NumberOf(const Value& value, double* out) {
    // std::visit runs the lambda for whichever alternative the value holds, and if constexpr keeps
    // the cast out of the string and empty branches. On false, *out is left untouched.
    return std::visit(
        [out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, std::string>) {
                return false;
            } else {
                *out = static_cast<double>(v);
                return true;
            }
        },
        value);
}

// Relies on NumberOf leaving v alone for text or empty values, so those yield the fallback.
double NumberOr(const Value& value, double fallback) {
    double v = fallback;
    NumberOf(value, &v);
    return v;
}

QString TextOf(const Value& value) {
    if (const auto* s = std::get_if<std::string>(&value)) return QString::fromStdString(*s);
    return {};
}

// UInt16 and Int count as integers; every other type may show decimals.
bool IsIntegerType(DataType type) { return type == DataType::UInt16 || type == DataType::Int; }

int DecimalsOf(const Control& control) {
    // Integer types show no decimals; otherwise precision is clamped, so 20 becomes 15 and -1
    // becomes 0.
    if (IsIntegerType(control.type)) return 0;
    return std::clamp(control.precision, 0, 15);
}

QString FormatNumber(const Control& control, double v) {
    // Infinity and NaN skip the fixed-point format and show as QString::number writes them.
    if (!std::isfinite(v)) return QString::number(v);
    return QString::number(v, 'f', DecimalsOf(control));
}

// Whether the control's widget shows the label itself (button text, box
// text); the others get a label above them.
bool ShowsOwnLabel(CtrlKind kind) {
    switch (kind) {
    case CtrlKind::CommandButton:
    case CtrlKind::ToggleButton:
    case CtrlKind::RadioButton:
    case CtrlKind::CheckBox:
    case CtrlKind::TextMessage:
    case CtrlKind::Decoration:
        return true;
    default:
        return false;
    }
}

// On and off texts count as the program's own only when they differ from the
// plain defaults; a toggle button otherwise shows its label.
bool HasOwnStateTexts(const Control& control) {
    // The result is false only when both texts are empty or the plain words: onText "Run" with an
    // empty offText counts as the program's own.
    const bool onPlain = control.onText.empty() || control.onText == "On";
    const bool offPlain = control.offText.empty() || control.offText == "Off";
    return !(onPlain && offPlain);
}

QFont FontFor(const QWidget* widget, const Control& control) {
    QFont font = QApplication::font(widget);
    // A font the system does not know (the program asks for its own
    // application font by name) keeps the application font.
    if (!control.font.empty()) {
        const QString family = QString::fromStdString(control.font);
        if (QFontDatabase::hasFamily(family)) font.setFamily(family);
    }
    // The program's text size is the height of the font in pixels: the panel
    // layouts set caption lines of size 11 fifteen pixels apart, and put a
    // size-11 text beside a size-18 one on the same baseline.
    if (control.pointSize > 0) font.setPixelSize(std::clamp(control.pointSize, 4, 128));
    return font;
}

// Text colours of a widget with a text field (Base and Text roles) or a
// window-coloured one (Window and WindowText roles).
void ApplyColors(QWidget* widget, const Control& control, bool field, QColor defaultBackground) {
    QPalette pal = QApplication::palette(widget);
    const QPalette::ColorRole bgRole = field ? QPalette::Base : QPalette::Window;
    const QPalette::ColorRole fgRole = field ? QPalette::Text : QPalette::WindowText;
    // A negative textBgColor means the program set none, so defaultBackground is used; an invalid
    // QColor there keeps the palette's own background.
    QColor bg = control.textBgColor >= 0 ? Rgb(control.textBgColor) : defaultBackground;
    if (bg.isValid()) {
        pal.setColor(QPalette::Active, bgRole, bg);
        pal.setColor(QPalette::Inactive, bgRole, bg);
        // Disabled widgets get a slightly lighter shade so that dimming stays visible.
        pal.setColor(QPalette::Disabled, bgRole, bg.lighter(105));
    }
    QColor fg;
    // Text turns to a contrasting colour only when the program set the background itself; a
    // default background such as the readout colour keeps the palette's text colour.
    if (control.textColor >= 0) {
        fg = Rgb(control.textColor);
    } else if (bg.isValid() && control.textBgColor >= 0) {
        fg = ContrastText(bg);
    }
    if (fg.isValid()) {
        pal.setColor(QPalette::Active, fgRole, fg);
        pal.setColor(QPalette::Inactive, fgRole, fg);
    }
    widget->setPalette(pal);
    // A window-coloured widget paints its own background only when the program gave a colour;
    // otherwise the panel shows through.
    if (!field) widget->setAutoFillBackground(control.textBgColor >= 0);
}

// Two pixels over the font height leave room around the caption text.
int LabelHeight(const QWidget* widget) { return widget->fontMetrics().height() + 2; }

} // namespace

PanelWindow::PanelWindow(int handle, int resourceId)
    : QWidget(nullptr, Qt::Window), handle_(handle), resourceId_(resourceId) {
    setObjectName(QStringLiteral("panel_%1").arg(handle));
    setProperty("panelHandle", handle);
    // Panel windows do not count toward Qt's rule that closing the last window quits the
    // application.
    setAttribute(Qt::WA_QuitOnClose, false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, PanelColor());
    setPalette(pal);
    setAutoFillBackground(true);
}

void PanelWindow::closeEvent(QCloseEvent* event) {
    // The close is refused and reported to the program as EVENT_CLOSE; a later Sync hides the
    // window once the panel is no longer visible.
    event->ignore();
    engine::PostUserEvent(handle_, 0, EVENT_CLOSE);
}

void PanelWindow::MarkStale(int control) {
    auto it = ctrls_.find(control);
    // Unknown IDs are ignored, but a sync is still requested.
    if (it != ctrls_.end()) it->second.stale = true;
    RequestSync();
}

void PanelWindow::Sync(const Panel& panel) {
    if (panel.title != title_) {
        title_ = panel.title;
        setWindowTitle(QString::fromStdString(title_));
    }
    // Zero or negative sizes fall back to 640 by 480.
    if (panel.width != width_ || panel.height != height_) {
        width_ = panel.width;
        height_ = panel.height;
        setFixedSize(width_ > 0 ? width_ : 640, height_ > 0 ? height_ : 480);
    }

    // Controls that went, or whose kind changed under the same ID.
    for (auto it = ctrls_.begin(); it != ctrls_.end();) {
        const auto found = panel.controls.find(it->first);
        // A changed kind or indicator flag needs a different widget class, so the old widgets are
        // deleted here and the loop below creates them anew.
        const bool gone = found == panel.controls.end() || found->second.kind != it->second.kind ||
                          found->second.indicator != it->second.indicator;
        if (gone) {
            delete it->second.body;
            delete it->second.label;
            it = ctrls_.erase(it);
        } else {
            ++it;
        }
    }
    bool created = false;
    for (const auto& [id, control] : panel.controls) {
        auto it = ctrls_.find(id);
        if (it == ctrls_.end()) {
            Create(control);
            created = true;
            it = ctrls_.find(id);
        }
        CtrlView& view = it->second;
        // Unchanged controls are skipped, so a sync costs work only for controls whose revision
        // moved or that MarkStale flagged.
        if (view.stale || view.drawnRevision != control.revision) {
            Draw(view, control);
            view.drawnRevision = control.revision;
            view.stale = false;
        }
    }
    // Stacking changes only when widgets are added, since new widgets start on top of the others.
    if (created) Restack();

    if (panel.visible && !isVisible()) {
        show();
    } else if (!panel.visible && isVisible()) {
        hide();
    }
}

void PanelWindow::Create(const Control& control) {
    // The lambdas below capture at by value, so they name the control by panel handle and ID
    // rather than by a pointer into the model.
    const CtrlAddress at{handle_, control.id};
    CtrlView view;
    view.kind = control.kind;
    view.indicator = control.indicator;
    QWidget* body = nullptr;

    switch (control.kind) {
    case CtrlKind::CommandButton:
        body = new CommandButton(at, this);
        break;
    case CtrlKind::ToggleButton: {
        auto* button = new QPushButton(this);
        button->setCheckable(true);
        button->setAutoDefault(false);
        // clicked fires for user actions only, not for setChecked from DrawValue, so only real
        // input reaches the program.
        connect(button, &QAbstractButton::clicked, button,
                [button, at](bool on) { UserValue(button, at, on ? 1 : 0); });
        body = button;
        break;
    }
    case CtrlKind::Numeric:
        if (control.indicator) {
            auto* readout = new QLineEdit(this);
            readout->setReadOnly(true);
            // An indicator takes no focus, so the user can neither edit it nor tab into it.
            readout->setFocusPolicy(Qt::NoFocus);
            readout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            body = readout;
        } else {
            body = new NumericEdit(at, this);
        }
        break;
    case CtrlKind::Ring: {
        auto* ring = new QComboBox(this);
        // activated comes from the user only (mouse pick or arrow keys).
        connect(ring, &QComboBox::activated, ring, [ring, at](int index) {
            // Each item's data holds its numeric value, set when DrawValue fills the ring.
            const double v = ring->itemData(index).toDouble();
            const Control* now = engine::FindControl(at.panel, at.control);
            // Picking the item that is already current sends nothing; for ordinary item values,
            // the fallback v + 1 keeps a missing or text value from counting as a repeat.
            if (now != nullptr && NumberOr(now->value, v + 1) == v) return; // same item again
            UserValue(ring, at, v);
        });
        body = ring;
        break;
    }
    case CtrlKind::RadioButton: {
        auto* radio = new QRadioButton(this);
        // The program keeps radio buttons in a group itself; to the view each
        // one is a box of its own that a click turns on or off.
        radio->setAutoExclusive(false);
        connect(radio, &QAbstractButton::clicked, radio,
                [radio, at](bool on) { UserValue(radio, at, on ? 1 : 0); });
        body = radio;
        break;
    }
    case CtrlKind::CheckBox: {
        auto* box = new QCheckBox(this);
        connect(box, &QAbstractButton::clicked, box,
                [box, at](bool on) { UserValue(box, at, on ? 1 : 0); });
        body = box;
        break;
    }
    case CtrlKind::Switch: {
        auto* sw = new SwitchButton(this);
        connect(sw, &QAbstractButton::clicked, sw,
                [sw, at](bool on) { UserValue(sw, at, on ? 1 : 0); });
        body = sw;
        break;
    }
    case CtrlKind::TextMessage: {
        auto* text = new QLabel(this);
        text->setTextFormat(Qt::PlainText);
        text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        body = text;
        break;
    }
    case CtrlKind::TextBox: {
        auto* box = new QPlainTextEdit(this);
        box->setReadOnly(true);
        box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        // ClickFocus lets the user select and copy text without the box joining the tab order.
        box->setFocusPolicy(Qt::ClickFocus);
        body = box;
        break;
    }
    case CtrlKind::Decoration: {
        auto* frame = new QFrame(this);
        frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        frame->setLineWidth(1);
        body = frame;
        break;
    }
    case CtrlKind::Picture: {
        auto* picture = new QLabel(this);
        picture->setAlignment(Qt::AlignCenter);
        body = picture;
        break;
    }
    case CtrlKind::Graph:
        body = new GraphView(false, this);
        break;
    case CtrlKind::StripChart:
        body = new GraphView(true, this);
        break;
    }

    // Unnamed controls get a name built from their ID, such as control_7; the label's name then
    // becomes control_7_label.
    body->setObjectName(control.name.empty() ? QStringLiteral("control_%1").arg(control.id)
                                             : QString::fromStdString(control.name));
    body->setProperty("controlId", control.id);
    // viewRefreshes counts Draw calls on this widget.
    body->setProperty("viewRefreshes", 0);
    if (!ShowsOwnLabel(control.kind)) {
        view.label = new QLabel(this);
        view.label->setTextFormat(Qt::PlainText);
        view.label->setObjectName(body->objectName() + QStringLiteral("_label"));
        view.label->setBuddy(body);
    }
    view.body = body;
    ctrls_[control.id] = std::move(view);
}

void PanelWindow::Restack() {
    // Controls lie in ID order, later ones on top; decorations lie beneath
    // everything, so a banner never hides what is drawn on it.
    for (auto& [id, view] : ctrls_) {
        view.body->raise();
        if (view.label != nullptr) view.label->raise();
    }
    for (auto it = ctrls_.rbegin(); it != ctrls_.rend(); ++it) {
        // Lowering in reverse ID order leaves the lowest-ID decoration at the bottom: with
        // decorations 2 and 5, 5 is lowered first, then 2 beneath it, so decorations keep ID order
        // among themselves.
        if (it->second.kind == CtrlKind::Decoration) it->second.body->lower();
    }
}

void PanelWindow::Draw(CtrlView& view, const Control& control) {
    QWidget* body = view.body;
    body->setProperty("viewRefreshes", body->property("viewRefreshes").toInt() + 1);

    const QFont font = FontFor(body, control);
    // The font is set only when it changes, which avoids needless relayouts.
    if (body->font() != font) body->setFont(font);
    // The value is drawn first, so a text message's size hint below already reflects its new text.
    DrawValue(view, control);

    // A width or height below 1 becomes 1, so the control never has an empty geometry.
    QRect geometry(control.left, control.top, std::max(control.width, 1),
                   std::max(control.height, 1));
    if (control.kind == CtrlKind::TextMessage) {
        // A text message grows to show its whole text.
        const QSize hint = body->sizeHint();
        geometry.setWidth(std::max(geometry.width(), hint.width()));
        geometry.setHeight(std::max(geometry.height(), hint.height()));
    }
    if (body->geometry() != geometry) body->setGeometry(geometry);

    body->setAccessibleName(QString::fromStdString(control.label));
    body->setEnabled(!control.dimmed);
    body->setVisible(control.visible);
    DrawLabel(view, control);
}

void PanelWindow::DrawLabel(CtrlView& view, const Control& control) {
    if (view.label == nullptr) return;
    const QString text = QString::fromStdString(control.label);
    if (view.label->text() != text) view.label->setText(text);
    const int h = LabelHeight(view.label);
    // The caption is at least as wide as the control, and wider if its text needs it.
    const int w = std::max(control.width, view.label->sizeHint().width());
    // The caption sits one pixel above the control, clamped at the window top: with top 10 and a
    // 17-pixel label it lands at y 0, not -8.
    view.label->setGeometry(control.left, std::max(0, control.top - h - 1), w, h);
    view.label->setEnabled(!control.dimmed);
    // An empty caption is hidden rather than drawn as a blank strip.
    view.label->setVisible(control.visible && !text.isEmpty());
}

void PanelWindow::DrawValue(CtrlView& view, const Control& control) {
    QWidget* body = view.body;
    const QString label = QString::fromStdString(control.label);

    switch (control.kind) {
    case CtrlKind::CommandButton: {
        auto* button = static_cast<QPushButton*>(body);
        if (button->text() != label) button->setText(label);
        if (control.color >= 0) {
            QPalette pal = QApplication::palette(button);
            pal.setColor(QPalette::Button, Rgb(control.color));
            pal.setColor(QPalette::ButtonText, ContrastText(Rgb(control.color)));
            button->setPalette(pal);
        }
        break;
    }
    case CtrlKind::ToggleButton: {
        auto* button = static_cast<QPushButton*>(body);
        const bool on = NumberOr(control.value, 0) != 0;
        // The blocker stops setChecked from emitting signals while the model's state is shown; it
        // releases at the end of the case.
        const QSignalBlocker block(button);
        button->setChecked(on);
        QString text = label;
        // An empty label also falls back to the on and off texts, even plain ones, so an
        // unlabelled button shows its state text.
        if (HasOwnStateTexts(control) || label.isEmpty()) {
            text = QString::fromStdString(on ? control.onText : control.offText);
        }
        if (button->text() != text) button->setText(text);
        break;
    }
    case CtrlKind::Numeric:
        if (control.indicator) {
            auto* readout = static_cast<QLineEdit*>(body);
            double v = 0;
            const QString text =
                NumberOf(control.value, &v) ? FormatNumber(control, v) : TextOf(control.value);
            if (readout->text() != text) readout->setText(text);
            ApplyColors(readout, control, true, ReadoutColor());
        } else {
            auto* edit = static_cast<NumericEdit*>(body);
            const QSignalBlocker block(edit);
            edit->setDecimals(DecimalsOf(control));
            double lo = control.min, hi = control.max;
            // A reversed range is swapped, so min 10 and max 0 give 0..10; a NaN end also fails lo
            // <= hi and, after the swap, fails the isfinite check, leaving the old range.
            if (!(lo <= hi)) std::swap(lo, hi);
            if (std::isfinite(lo) && std::isfinite(hi)) edit->setRange(lo, hi);
            double v = 0;
            // A value that is not a number leaves the edit showing what it had.
            if (NumberOf(control.value, &v)) edit->ShowValue(v);
            ApplyColors(edit, control, true, QColor());
        }
        break;
    case CtrlKind::Ring: {
        auto* ring = static_cast<QComboBox*>(body);
        const QSignalBlocker block(ring);
        // Items are rebuilt only when a label or value changed, so an unchanged list is not
        // cleared and refilled on every redraw.
        const bool sameItems =
            view.items.size() == control.items.size() &&
            std::equal(view.items.begin(), view.items.end(), control.items.begin(),
                       [](const RingItem& a, const RingItem& b) {
                           return a.label == b.label && a.value == b.value;
                       });
        if (!sameItems) {
            ring->clear();
            for (const RingItem& item : control.items) {
                ring->addItem(QString::fromStdString(item.label), item.value);
            }
            view.items = control.items;
        }
        // The first item whose value equals the control's is selected; with no match the index
        // stays -1, and the ring shows no current item.
        int index = -1;
        const double v = NumberOr(control.value, 0);
        for (std::size_t i = 0; i < control.items.size(); ++i) {
            if (control.items[i].value == v) {
                index = static_cast<int>(i);
                break;
            }
        }
        if (ring->currentIndex() != index) ring->setCurrentIndex(index);
        break;
    }
    case CtrlKind::RadioButton:
    case CtrlKind::CheckBox: {
        auto* button = static_cast<QAbstractButton*>(body);
        const QSignalBlocker block(button);
        button->setChecked(NumberOr(control.value, 0) != 0);
        if (button->text() != label) button->setText(label);
        ApplyColors(button, control, false, QColor());
        break;
    }
    case CtrlKind::Switch: {
        auto* sw = static_cast<SwitchButton*>(body);
        const QSignalBlocker block(sw);
        sw->setChecked(NumberOr(control.value, 0) != 0);
        // Empty on or off texts become "On" and "Off".
        sw->SetTexts(QString::fromStdString(control.onText.empty() ? "On" : control.onText),
                     QString::fromStdString(control.offText.empty() ? "Off" : control.offText));
        break;
    }
    case CtrlKind::TextMessage: {
        auto* text = static_cast<QLabel*>(body);
        // The text set by the program; a message never given one shows its
        // label.
        QString shown = TextOf(control.value);
        if (shown.isEmpty()) shown = label;
        if (text->text() != shown) text->setText(shown);
        ApplyColors(text, control, false, QColor());
        break;
    }
    case CtrlKind::TextBox: {
        auto* box = static_cast<QPlainTextEdit*>(body);
        // Comparing with the lines last set avoids calling setPlainText on every redraw, which
        // would reset the cursor and scroll position.
        if (view.lines != control.lines) {
            QStringList lines;
            for (const std::string& line : control.lines)
                lines << QString::fromStdString(line);
            box->setPlainText(lines.join(QLatin1Char('\n')));
            view.lines = control.lines;
        }
        ApplyColors(box, control, true, QColor());
        break;
    }
    case CtrlKind::Decoration: {
        auto* frame = static_cast<QFrame*>(body);
        QPalette pal = QApplication::palette(frame);
        const bool colored = control.color >= 0;
        // Only a colour set by the program fills the frame; otherwise the frame stays transparent
        // over the panel.
        if (colored) pal.setColor(QPalette::Window, Rgb(control.color));
        frame->setPalette(pal);
        frame->setAutoFillBackground(colored);
        break;
    }
    case CtrlKind::Picture: {
        auto* picture = static_cast<QLabel*>(body);
        const QSize size(std::max(control.width, 1), std::max(control.height, 1));
        // The file is read again only when its name or the control's size changes, and each read
        // is scaled once to fit the box with its aspect ratio kept.
        if (view.imageFile != control.imageFile || view.imageSize != size) {
            view.imageFile = control.imageFile;
            view.imageSize = size;
            QPixmap pixmap;
            if (!control.imageFile.empty()) {
                QImageReader reader(QString::fromStdString(control.imageFile));
                // A picture larger than any screen is not worth the memory.
                reader.setAllocationLimit(64);
                const QImage image = reader.read();
                if (!image.isNull()) {
                    pixmap = QPixmap::fromImage(
                        image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
                }
            }
            // An empty file name or an unreadable image sets an empty pixmap, clearing the
            // previous picture.
            picture->setPixmap(pixmap);
        }
        break;
    }
    case CtrlKind::Graph:
    case CtrlKind::StripChart:
        // The graph widget keeps its own plottables in step and queues its own replot.
        static_cast<GraphView*>(body)->SyncFrom(control);
        break;
    }
}

} // namespace engine::view
