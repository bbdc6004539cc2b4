// Control values and attributes: SetCtrlVal, GetCtrlVal, SetCtrlAttribute,
// GetCtrlAttribute, NewCtrl, text box lines, ring items and pictures.
//
// Error codes: kUiNoSuchPanel / kUiNoSuchCtrl for an unknown panel or
// control; kUiBadType for a value or argument the control cannot take (wrong
// data type, wrong kind of control, null pointer, out-of-range argument);
// kUiBadAttribute for an attribute the control does not have.
#include "internal.h"
#include "model_state.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine::model {

namespace {

// A finite double truncated toward zero, saturated to the 64-bit range (C++
// leaves conversions outside the target's range undefined).
std::int64_t TruncToInt64(double d) {
    // Both limits are 2^63: the upper one is the first double above INT64_MAX, so 1e19 gives
    // INT64_MAX. Values in between go through the cast, so 3.7 gives 3 and -3.7 gives -3.
    if (d >= 9223372036854775808.0) return INT64_MAX;
    if (d <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<std::int64_t>(d);
}

// Clamping to plus or minus FLT_MAX first keeps the narrowing inside float's range, so a double
// such as 1e300 is stored as FLT_MAX.
float ClampToFloat(double d) {
    return static_cast<float>(
        std::clamp(d, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

// Converts n to the data type only: toward zero, integers keep the low bits of
// their width (unsigned 16-bit: the low 16 bits, as the sensor's words do).
// NaN has no value in any type.
std::optional<Value> ToType(DataType type, Number n) {
    // NaN is turned away before any conversion. Every other number is prepared in two forms, i as
    // a saturated integer and d as a double, and each data type below takes the form it needs.
    if (const double* d = std::get_if<double>(&n); d && std::isnan(*d)) return std::nullopt;
    const bool isInt = std::holds_alternative<std::int64_t>(n);
    const std::int64_t i = isInt ? std::get<std::int64_t>(n) : TruncToInt64(std::get<double>(n));
    const double d = isInt ? static_cast<double>(i) : std::get<double>(n);
    switch (type) {
    case DataType::UInt16:
        // Keeps the low 16 bits of i: 70000 becomes 4464 and -1 becomes 65535. A double 70000.9 is
        // first truncated to 70000 and so also gives 4464.
        return Value{static_cast<std::uint16_t>(i)};
    case DataType::Int:
        return Value{static_cast<int>(i)};
    case DataType::Double:
        return Value{d};
    case DataType::Float:
        return Value{ClampToFloat(d)};
    case DataType::None:
    case DataType::String:
        break;
    }
    return std::nullopt;
}

// The value the type holds nearest to a bound that lies within the type.
Value BoundInType(DataType type, double bound) {
    // CoerceNumber uses this to replace an out-of-range value with the limit itself in the
    // control's type; for an Int control with max 10.0 the result is the int 10.
    switch (type) {
    case DataType::UInt16:
        return Value{static_cast<std::uint16_t>(bound)};
    case DataType::Int:
        return Value{static_cast<int>(bound)};
    case DataType::Float:
        return Value{static_cast<float>(bound)};
    default:
        return Value{bound};
    }
}

// Widens whatever the control holds into a Number: the integer alternatives become int64 and float
// becomes double, so the stored value can go back through NumberAs or CoerceNumber. A string or
// any other alternative reads as integer 0.
Number StoredNumber(const Value& value) {
    if (auto p = std::get_if<std::uint16_t>(&value)) return std::int64_t{*p};
    if (auto p = std::get_if<int>(&value)) return std::int64_t{*p};
    if (auto p = std::get_if<float>(&value)) return double{*p};
    if (auto p = std::get_if<double>(&value)) return *p;
    return std::int64_t{0};
}

// A stored number handed out in the type the program asks for, converted as
// C++ converts it (toward zero, wrapped to the target's width).
template <class T> T NumberAs(Number n) {
    // An integer is cast directly, so a stored -1 read into unsigned short gives 65535. For
    // integer targets a double is first saturated to 64 bits so the final cast is defined, then
    // wrapped to the target's width.
    if (auto i = std::get_if<std::int64_t>(&n)) return static_cast<T>(*i);
    const double d = std::get<double>(n);
    if constexpr (std::is_same_v<T, double>) {
        return d;
    } else if constexpr (std::is_same_v<T, float>) {
        return ClampToFloat(d);
    } else {
        return static_cast<T>(TruncToInt64(d));
    }
}

struct Target {
    Panel* panel = nullptr;
    Control* control = nullptr;
    int error = 0;
};

Target Lookup(int panel, int control) {
    Target t;
    t.panel = MutablePanel(panel);
    if (!t.panel) {
        t.error = kUiNoSuchPanel;
        return t;
    }
    t.control = MutableControl(*t.panel, control);
    if (!t.control) t.error = kUiNoSuchCtrl;
    return t;
}

// Coercion clamps the number into the control's range, maps binary controls to 0 or 1 and refuses
// a ring value that is not one of its items. The control and panel change only when it succeeds:
// for an Int numeric control with range 0 to 10, setting 12 stores 10 and returns 0.
int SetNumber(int panel, int control, Number n) {
    Target t = Lookup(panel, control);
    if (t.error) return t.error;
    if (!IsNumericType(t.control->type)) return kUiBadType;
    std::optional<Value> v = CoerceNumber(*t.control, n);
    if (!v) return kUiBadType;
    t.control->value = *v;
    Touch(*t.panel, *t.control);
    return 0;
}

template <class T> int GetNumber(int panel, int control, T* out) {
    if (!out) return kUiBadType;
    Target t = Lookup(panel, control);
    if (t.error) return t.error;
    if (!IsNumericType(t.control->type)) return kUiBadType;
    *out = NumberAs<T>(StoredNumber(t.control->value));
    return 0;
}

// Changing the number of traces changes which trace each value of a later
// PlotStripChart goes to, so the points plotted so far are dropped. Setting
// the same number again changes nothing.
void SetNumTraces(Control& c, int n) {
    // The early return keeps the points when the count is unchanged. Otherwise traces are added or
    // removed at the end, and every remaining trace is emptied, not only the new ones.
    if (n == c.numTraces) return;
    c.numTraces = n;
    c.traces.resize(static_cast<std::size_t>(n));
    for (Trace& trace : c.traces)
        trace.points.clear();
}

void SetPointsPerScreen(Control& c, int n) {
    c.pointsPerScreen = n;
    // Each trace keeps only its newest n points, erasing the oldest from the front: with 150
    // points and n of 100, the first 50 go. A trace already within n is left as it is.
    for (Trace& trace : c.traces) {
        if (trace.points.size() > static_cast<std::size_t>(n)) {
            trace.points.erase(trace.points.begin(),
                               trace.points.end() - static_cast<std::ptrdiff_t>(n));
        }
    }
}

// A new range bound for a numeric control: converted toward zero for integer
// types; it must lie within the data type. The value is then coerced into
// the new range.
int SetRangeBound(Control& c, int attribute, Number n) {
    if (c.kind != CtrlKind::Numeric || !IsNumericType(c.type)) return kUiBadAttribute;
    std::optional<Value> asType = ToType(c.type, n);
    if (!asType) return kUiBadType;
    const double raw = std::holds_alternative<double>(n)
                           ? std::get<double>(n)
                           : static_cast<double>(std::get<std::int64_t>(n));
    // The range test uses the number before truncation. For a UInt16 control, -0.5 and 65535.9 are
    // both refused, and for a Double control an infinity fails because it exceeds DBL_MAX.
    if (raw < TypeMin(c.type) || raw > TypeMax(c.type)) return kUiBadType;
    // The bound actually stored is the truncated one, so setting the maximum of an Int control to
    // 7.9 stores 7.
    const double bound = ValueAsDouble(*asType);
    // The new pair is built in copies. A bound that crosses the other one, such as a minimum of 20
    // against a maximum of 10, returns kUiBadType and leaves the old range in place.
    double min = c.min, max = c.max;
    (attribute == kAttrMaxValue ? max : min) = bound;
    if (min > max) return kUiBadType;
    c.min = min;
    c.max = max;
    // Pulls the current value into the new range, so a value of 9 under a new maximum of 7 becomes
    // 7. If coercion yields nothing, the old value stays.
    if (std::optional<Value> v = CoerceNumber(c, StoredNumber(c.value))) c.value = *v;
    return 0;
}

int SetAttributeNumber(int panel, int control, int attribute, Number n) {
    Target t = Lookup(panel, control);
    if (t.error) return t.error;
    Control& c = *t.control;
    if (attribute == kAttrMaxValue || attribute == kAttrMinValue) {
        const int rc = SetRangeBound(c, attribute, n);
        if (rc == 0) Touch(*t.panel, c);
        return rc;
    }
    if (const double* d = std::get_if<double>(&n); d && std::isnan(*d)) return kUiBadType;
    // A double is truncated toward zero. A left of 12.9 sets 12, and a dimmed value of 0.5 becomes
    // 0 and so clears dimmed.
    const std::int64_t v = std::holds_alternative<std::int64_t>(n)
                               ? std::get<std::int64_t>(n)
                               : TruncToInt64(std::get<double>(n));
    const bool chart = c.kind == CtrlKind::StripChart;
    switch (attribute) {
    case kAttrDimmed:
        c.dimmed = v != 0;
        break;
    case kAttrVisible:
        c.visible = v != 0;
        break;
    case kAttrLeft:
    case kAttrTop:
        // v can come from a double beyond int's range, such as 3e9; such a value is refused rather
        // than cast.
        if (v < INT_MIN || v > INT_MAX) return kUiBadType;
        (attribute == kAttrLeft ? c.left : c.top) = static_cast<int>(v);
        break;
    case kAttrColor:
    case kAttrTextColor:
    case kAttrTextBgColor:
        if (!IsColor(v)) return kUiBadType;
        (attribute == kAttrColor       ? c.color
         : attribute == kAttrTextColor ? c.textColor
                                       : c.textBgColor) = static_cast<int>(v);
        break;
    case kAttrTextPointSize:
        // Zero is accepted here. The resource reader, by contrast, takes point_size only from 1 to
        // 500 and uses 0 only when the field is absent.
        if (v < 0 || v > 500) return kUiBadType;
        c.pointSize = static_cast<int>(v);
        break;
    case kAttrChartScrollMode:
        if (!chart) return kUiBadAttribute;
        if (v < 0 || v > 2) return kUiBadType;
        c.scrollMode = static_cast<int>(v);
        break;
    case kAttrNumTraces:
        if (!chart) return kUiBadAttribute;
        if (v < 1 || v > kMaxTraces) return kUiBadType;
        SetNumTraces(c, static_cast<int>(v));
        break;
    case kAttrPointsPerScreen:
        if (!chart) return kUiBadAttribute;
        if (v < 1 || v > kMaxPointsPerScreen) return kUiBadType;
        SetPointsPerScreen(c, static_cast<int>(v));
        break;
    default:
        return kUiBadAttribute;
    }
    Touch(*t.panel, c);
    return 0;
}

template <class T> int GetAttributeNumber(int panel, int control, int attribute, T* out) {
    if (!out) return kUiBadType;
    Target t = Lookup(panel, control);
    if (t.error) return t.error;
    const Control& c = *t.control;
    const bool chart = c.kind == CtrlKind::StripChart;
    switch (attribute) {
    case kAttrDimmed:
        *out = c.dimmed ? 1 : 0;
        return 0;
    case kAttrVisible:
        *out = c.visible ? 1 : 0;
        return 0;
    case kAttrLeft:
        *out = static_cast<T>(c.left);
        return 0;
    case kAttrTop:
        *out = static_cast<T>(c.top);
        return 0;
    case kAttrColor:
        *out = static_cast<T>(c.color);
        return 0;
    case kAttrTextColor:
        *out = static_cast<T>(c.textColor);
        return 0;
    case kAttrTextBgColor:
        *out = static_cast<T>(c.textBgColor);
        return 0;
    case kAttrTextPointSize:
        *out = static_cast<T>(c.pointSize);
        return 0;
    case kAttrMaxValue:
    case kAttrMinValue:
        if (c.kind != CtrlKind::Numeric || !IsNumericType(c.type)) return kUiBadAttribute;
        // For an int output the bound is truncated, then saturated. A Double control with the
        // default range of -DBL_MAX to DBL_MAX reads as INT_MIN and INT_MAX, and a maximum of 7.5
        // reads as 7. A double output gets the bound exactly.
        if constexpr (std::is_same_v<T, int>) {
            // The default range of a double control does not fit an int: saturate.
            const double bound = attribute == kAttrMaxValue ? c.max : c.min;
            *out =
                static_cast<int>(std::clamp<std::int64_t>(TruncToInt64(bound), INT_MIN, INT_MAX));
        } else {
            *out = attribute == kAttrMaxValue ? c.max : c.min;
        }
        return 0;
    case kAttrChartScrollMode:
        if (!chart) return kUiBadAttribute;
        *out = static_cast<T>(c.scrollMode);
        return 0;
    case kAttrNumTraces:
        if (!chart) return kUiBadAttribute;
        *out = static_cast<T>(c.numTraces);
        return 0;
    case kAttrPointsPerScreen:
        if (!chart) return kUiBadAttribute;
        *out = static_cast<T>(c.pointsPerScreen);
        return 0;
    default:
        return kUiBadAttribute;
    }
}

// Undoes the split in SetTextBoxText: lines are joined with a newline between them and none after
// the last. No lines give an empty string, and the lines "a" and "" give "a\n".
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) text += '\n';
        text += lines[i];
    }
    return text;
}

} // namespace

double TypeMin(DataType type) {
    switch (type) {
    case DataType::UInt16:
        return 0;
    case DataType::Int:
        return INT_MIN;
    case DataType::Double:
        return -DBL_MAX;
    case DataType::Float:
        return -FLT_MAX;
    default:
        return 0;
    }
}

double TypeMax(DataType type) {
    switch (type) {
    case DataType::UInt16:
        return 65535;
    case DataType::Int:
        return INT_MAX;
    case DataType::Double:
        return DBL_MAX;
    case DataType::Float:
        return FLT_MAX;
    default:
        return 0;
    }
}

bool IsNumericType(DataType type) {
    return type == DataType::UInt16 || type == DataType::Int || type == DataType::Double ||
           type == DataType::Float;
}

// Controls of these kinds hold only 0 or 1. CoerceNumber maps any nonzero number to 1, and the
// resource reader gives them a default range of 0 to 1.
bool IsBinaryKind(CtrlKind kind) {
    return kind == CtrlKind::ToggleButton || kind == CtrlKind::CheckBox ||
           kind == CtrlKind::RadioButton || kind == CtrlKind::Switch;
}

double ValueAsDouble(const Value& value) {
    if (auto p = std::get_if<std::uint16_t>(&value)) return *p;
    if (auto p = std::get_if<int>(&value)) return *p;
    if (auto p = std::get_if<float>(&value)) return *p;
    if (auto p = std::get_if<double>(&value)) return *p;
    return 0;
}

std::optional<Value> CoerceNumber(const Control& control, Number n) {
    std::optional<Value> v = ToType(control.type, n);
    if (!v) return std::nullopt;
    const double d = ValueAsDouble(*v);
    // Binary kinds ignore min and max and look at the converted value. On an Int check box 0.4
    // truncates to 0 and stays 0, while on a Double one 0.4 is nonzero and becomes 1.
    if (IsBinaryKind(control.kind)) return ToType(control.type, std::int64_t{d != 0 ? 1 : 0});
    if (d < control.min) {
        v = BoundInType(control.type, control.min);
    } else if (d > control.max) {
        v = BoundInType(control.type, control.max);
    }
    // A ring with items accepts only a value that, after clamping, equals some item's value: with
    // items 1, 2 and 5, setting 3 gives an empty result. A ring with no items takes any value in
    // range.
    if (control.kind == CtrlKind::Ring && !control.items.empty()) {
        const double chosen = ValueAsDouble(*v);
        const bool listed = std::any_of(control.items.begin(), control.items.end(),
                                        [&](const RingItem& item) { return item.value == chosen; });
        if (!listed) return std::nullopt;
    }
    return v;
}

void SetTextBoxText(Control& control, const std::string& text) {
    // The text is split at every newline into lines, and the whole text is also kept as the value.
    // "a\nb" gives lines a and b, "a\n" gives a and an empty line, and an empty text gives no
    // lines at all.
    control.lines.clear();
    if (!text.empty()) {
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = text.find('\n', start);
            // For the last line end is npos, so end - start exceeds the characters left and substr
            // takes the rest of the text.
            control.lines.push_back(text.substr(start, end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    control.value = text;
}

// Returns 0 when the file opens, is a regular file and begins with one of three signatures. An
// open failure gives kFileAccessDenied for EACCES and kFileNotFound for anything else.
int CheckImageFile(const std::string& path) {
    // Non-blocking, so a FIFO of that name cannot stall the user interface.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == EACCES ? kFileAccessDenied : kFileNotFound;
    struct stat st {};
    unsigned char head[8] = {};
    ssize_t got = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) got = ::read(fd, head, sizeof head);
    ::close(fd);
    // got stays below zero for a failed fstat, a file that is not regular and a failed read; all
    // three report kFileAccessDenied.
    if (got < 0) return kFileAccessDenied;
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Each format is recognised by its leading bytes only. A file shorter than a signature cannot
    // match it, so an empty file gives kFileBadContent.
    const bool bmp = got >= 2 && head[0] == 'B' && head[1] == 'M';
    const bool png = got >= 8 && std::memcmp(head, kPng, 8) == 0;
    const bool jpeg = got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
    return bmp || png || jpeg ? 0 : kFileBadContent;
}

} // namespace engine::model

using namespace engine;
using namespace engine::model;

// The integer overloads widen into the int64 alternative of Number, which holds every int,
// unsigned int and unsigned short exactly. SetNumber then converts the number to the control's
// type.
int SetCtrlVal(int panel, int control, int value) {
    return SetNumber(panel, control, std::int64_t{value});
}
int SetCtrlVal(int panel, int control, unsigned int value) {
    return SetNumber(panel, control, std::int64_t{value});
}
int SetCtrlVal(int panel, int control, unsigned short value) {
    return SetNumber(panel, control, std::int64_t{value});
}
int SetCtrlVal(int panel, int control, double value) { return SetNumber(panel, control, value); }
int SetCtrlVal(int panel, int control, float value) {
    return SetNumber(panel, control, double{value});
}

int SetCtrlVal(int panel, int control, const char* text) {
    Target t = Lookup(panel, control);
    if (t.error) return t.error;
    if (!text || t.control->type != DataType::String) return kUiBadType;
    if (t.control->kind == CtrlKind::TextBox) {
        SetTextBoxText(*t.control, text);
    } else {
        t.control->value = std::string(text);
    }
    Touch(*t.panel, *t.control);
    return 0;
}

int GetCtrlVal(int panel, int control, int* value) { return GetNumber(panel, control, value); }
int GetCtrlVal(int panel, int control, unsigned int* value) {
    return GetNumber(panel, control, value);
}
int GetCtrlVal(int panel, int control, unsigned short* value) {
    return GetNumber(panel, control, value);
}
int GetCtrlVal(int panel, int control, double* value) { return GetNumber(panel, control, value); }
int GetCtrlVal(int panel, int control, float* value) { return GetNumber(panel, control, value); }

int GetCtrlVal(int panel, int control, char* text, std::size_t size) {
    if (!text || size == 0) return kUiBadType;
    // The buffer is emptied before the lookup, so every failure after the argument check leaves an
    // empty string behind.
    text[0] = '\0';
    Target t = Lookup(panel, control);
    if (t.error) return t.error;
    if (t.control->type != DataType::String) return kUiBadType;
    const std::string* s = std::get_if<std::string>(&t.control->value);
    if (!s) return 0;
    // At most size - 1 bytes are copied and the end is always marked. With size 4, the value
    // "hello" comes back as "hel" and the call still returns 0.
    const std::size_t n = std::min(s->size(), size - 1);
    std::memcpy(text, s->data(), n);
    text[n] = '\0';
    return 0;
}

int SetCtrlAttribute(int panel, int control, int attribute, int value) {
    return SetAttributeNumber(panel, control, attribute, std::int64_t{value});
}
int SetCtrlAttribute(int panel, int control, int attribute, double value) {
    return SetAttributeNumber(panel, control, attribute, value);
}

int SetCtrlAttribute(int panel, int control, int attribute, const char* text) {
    Target t = Lookup(panel, control);
    if (t.error) return t.error;
    if (!text) return kUiBadType;
    Control& c = *t.control;
    switch (attribute) {
    case kAttrLabelText:
        c.label = text;
        break;
    case kAttrTextFont:
        c.font = text;
        break;
    case kAttrOnText:
    case kAttrOffText:
        if (c.kind != CtrlKind::Switch && c.kind != CtrlKind::ToggleButton) return kUiBadAttribute;
        (attribute == kAttrOnText ? c.onText : c.offText) = text;
        break;
    default:
        return kUiBadAttribute;
    }
    Touch(*t.panel, c);
    return 0;
}

int GetCtrlAttribute(int panel, int control, int attribute, int* value) {
    return GetAttributeNumber(panel, control, attribute, value);
}
int GetCtrlAttribute(int panel, int control, int attribute, double* value) {
    return GetAttributeNumber(panel, control, attribute, value);
}

int NewCtrl(int panel, int controlStyle, const char* label, int top, int left) {
    Panel* p = MutablePanel(panel);
    if (!p) return kUiNoSuchPanel;
    if (controlStyle != kCtrlTextMessage) return kUiBadType;
    // The new ID is one above the key of the last entry in controls. With IDs 1, 3 and 7 the new
    // control gets 8, and gaps below the highest ID are not reused.
    const int id = p->controls.empty() ? 1 : p->controls.rbegin()->first + 1;
    if (id <= 0 || id == INT_MAX) return kUiBadType;
    Control c;
    c.id = id;
    c.kind = CtrlKind::TextMessage;
    c.type = DataType::String;
    c.value = std::string();
    c.label = label ? label : "";
    c.top = top;
    c.left = left;
    c.indicator = true;
    Control& added = p->controls.emplace(id, std::move(c)).first->second;
    Touch(*p, added);
    return id;
}

int ReplaceTextBoxLine(int panel, int control, int line, const char* text) {
    Target t = Lookup(panel, control);
    if (t.error) return t.error;
    if (t.control->kind != CtrlKind::TextBox || !text) return kUiBadType;
    if (line < 0 || line >= kMaxTextBoxLines) return kUiBadType;
    std::vector<std::string>& lines = t.control->lines;
    if (static_cast<std::size_t>(line) >= lines.size()) lines.resize(line + 1);
    lines[line] = text;
    t.control->value = JoinLines(lines);
    Touch(*t.panel, *t.control);
    return 0;
}

int ReplaceListItem(int panel, int control, int index, const char* label, double value) {
    Target t = Lookup(panel, control);
    if (t.error) return t.error;
    Control& c = *t.control;
    if (c.kind != CtrlKind::Ring || !IsNumericType(c.type) || !label) return kUiBadType;
    // index may equal the item count, which appends; anything beyond that is refused, so no gaps
    // appear among the items.
    if (index < 0 || static_cast<std::size_t>(index) > c.items.size()) return kUiBadType;
    // The item's value must be one the ring's data type holds exactly.
    std::optional<Value> asType = ToType(c.type, value);
    // For an Int ring, 2.5 converts to 2, which differs from 2.5, so it is refused.
    if (!asType || ValueAsDouble(*asType) != value) return kUiBadType;
    // The ring keeps its selected position: when the replaced item was the
    // one shown, the ring's value becomes the new item's value.
    const double current = ValueAsDouble(c.value);
    bool replacingShown = false;
    if (static_cast<std::size_t>(index) < c.items.size()) {
        const auto first = std::find_if(c.items.begin(), c.items.end(), [&](const RingItem& item) {
            return item.value == current;
        });
        // The shown item is the first one whose value equals the ring's value. With values 1, 2, 2
        // and a ring value of 2, replacing index 2 leaves the value alone, while replacing index 1
        // changes it.
        replacingShown = first - c.items.begin() == index;
    }
    const bool wasEmpty = c.items.empty();
    if (static_cast<std::size_t>(index) == c.items.size()) {
        c.items.push_back(RingItem{label, value});
    } else {
        c.items[index] = RingItem{label, value};
    }
    // A ring that had no items takes the first item's value as its own.
    if (replacingShown || wasEmpty) c.value = *asType;
    Touch(*t.panel, c);
    return 0;
}

int DisplayImageFile(int panel, int control, const char* fileName) {
    Target t = Lookup(panel, control);
    if (t.error) return t.error;
    if (t.control->kind != CtrlKind::Picture) return kUiBadType;
    int rc = kFileBadArgument;
    std::string path;
    if (fileName && *fileName) {
        path = detail::ResolveProjectPath(fileName);
        rc = CheckImageFile(path);
    }
    // Any failure clears the picture rather than keeping the previous image, and the panel is
    // marked changed either way.
    t.control->imageFile = rc == 0 ? path : std::string();
    Touch(*t.panel, *t.control);
    return rc;
}
