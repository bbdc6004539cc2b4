// Reading the panel resource file (docs/panel-resource-format.md): JSON with
// comments, checked field by field. Every byte of the file is untrusted: the
// size is bounded, nesting and repeated keys are caught before the document
// is built, and any field of the wrong type or out of its range rejects the
// whole file.
#include "model_state.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace engine::model {

namespace {

using nlohmann::json;

// Deeper than the format ever nests (root, panels, panel, controls, control,
// items, item).
constexpr std::size_t kMaxDepth = 16;

// First pass over the text: syntax, nesting depth and keys repeated within
// one object (which a document would silently collapse to the last one).
class Screen final : public nlohmann::json_sax<json> {
  public:
    // Set by whichever callback stopped the parse; ParsePanelResource reads it when sax_parse
    // returns false.
    std::string why;

    // Scalar values need no screening, and returning true lets the parse go on.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    // Each object opens a fresh key set. The same key may therefore appear in sibling or nested
    // objects, just not twice in one object.
    bool start_object(std::size_t) override {
        keys_.emplace_back();
        return Deeper();
    }
    // insert fails on the second occurrence of a key in the innermost object, so {"a": 1, "a": 2}
    // stops the parse here.
    bool key(string_t& k) override {
        if (keys_.back().insert(k).second) return true;
        why = "key \"" + k + "\" appears twice in one object";
        return false;
    }
    bool end_object() override {
        keys_.pop_back();
        --depth_;
        return true;
    }
    // Arrays count toward the depth like objects but keep no key set.
    bool start_array(std::size_t) override { return Deeper(); }
    bool end_array() override {
        --depth_;
        return true;
    }
    // Returning false after a syntax error makes sax_parse fail, with the library's message kept
    // in why.
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& e) override {
        why = std::string("not valid JSON: ") + e.what();
        return false;
    }

  private:
    // depth_ counts open objects and arrays together: 16 levels pass and the 17th stops the parse.
    bool Deeper() {
        if (++depth_ <= kMaxDepth) return true;
        why = "nested too deeply";
        return false;
    }
    std::size_t depth_ = 0;
    // One key set per open object, with the innermost at the back.
    std::vector<std::set<std::string>> keys_;
};

// Thrown inside this file only, caught by ParsePanelResource.
struct BadFile {
    std::string why;
};

// The message names its place first: Fail("panel 3", "x") throws "panel 3: x", and an empty place
// throws the text alone.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw BadFile{where.empty() ? what : where + ": " + what};
}

// Rejects every key that is not in `allowed`, so a misspelt field is found at
// once instead of being ignored.
void CheckKeys(const json& obj, const std::string& where,
               std::initializer_list<const char*> allowed) {
    // Compares each key of obj with every allowed name; the first unknown key fails, naming itself
    // in the message.
    for (const auto& item : obj.items()) {
        bool known = false;
        for (const char* k : allowed)
            known = known || item.key() == k;
        if (!known) Fail(where, "unknown field \"" + item.key() + "\"");
    }
}

// A null result means the key is absent. The pointer stays valid only while obj lives.
const json* Find(const json& obj, const char* key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

// An absent key gives the fallback. A present key of any other type, null included, rejects the
// file.
std::string Str(const json& obj, const char* key, const std::string& where,
                const std::string& fallback = "") {
    const json* v = Find(obj, key);
    if (!v) return fallback;
    if (!v->is_string()) Fail(where, std::string("\"") + key + "\" must be a string");
    return v->get<std::string>();
}

bool Bool(const json& obj, const char* key, const std::string& where, bool fallback) {
    const json* v = Find(obj, key);
    if (!v) return fallback;
    if (!v->is_boolean()) Fail(where, std::string("\"") + key + "\" must be true or false");
    return v->get<bool>();
}

// Unsigned integers are checked as unsigned first, since a value above INT64_MAX would not survive
// get<std::int64_t>. Once u is known not to exceed hi, it fits a long long for the lower test. A
// number written with a fraction or exponent, such as 3.0, counts as a float and fails as not an
// integer.
long long IntOf(const json& v, const char* key, const std::string& where, long long lo,
                long long hi) {
    const std::string range = " from " + std::to_string(lo) + " to " + std::to_string(hi);
    if (v.is_number_unsigned()) {
        const std::uint64_t u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(hi) || static_cast<long long>(u) < lo) {
            Fail(where, std::string("\"") + key + "\" must be" + range);
        }
        return static_cast<long long>(u);
    }
    if (!v.is_number_integer()) {
        Fail(where, std::string("\"") + key + "\" must be an integer" + range);
    }
    const long long n = v.get<std::int64_t>();
    if (n < lo || n > hi) Fail(where, std::string("\"") + key + "\" must be" + range);
    return n;
}

// An absent key gives the fallback without a range check. This lets callers use defaults, such as
// -1, that the file itself may not give.
long long Int(const json& obj, const char* key, const std::string& where, long long lo,
              long long hi, long long fallback) {
    const json* v = Find(obj, key);
    return v ? IntOf(*v, key, where, lo, hi) : fallback;
}

// A JSON number as the model takes numbers in: integers exactly, others as
// double. The parser refuses numbers beyond the double range.
Number NumberOf(const json& v, const char* key, const std::string& where) {
    // Integers keep their exact value. An unsigned value above INT64_MAX, such as
    // 18446744073709551615, has no int64 form and becomes the nearest double.
    if (v.is_number_unsigned()) {
        const std::uint64_t u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT64_MAX)) return static_cast<double>(u);
        return static_cast<std::int64_t>(u);
    }
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number_float()) return v.get<double>();
    Fail(where, std::string("\"") + key + "\" must be a number");
}

double DoubleOf(const Number& n) {
    if (auto i = std::get_if<std::int64_t>(&n)) return static_cast<double>(*i);
    return std::get<double>(n);
}

struct KindName {
    const char* name;
    CtrlKind kind;
};
// Names of control kinds as the file spells them; ReadControl searches the table in order.
constexpr KindName kKinds[] = {
    {"command_button", CtrlKind::CommandButton},
    {"toggle_button", CtrlKind::ToggleButton},
    {"numeric", CtrlKind::Numeric},
    {"ring", CtrlKind::Ring},
    {"radio_button", CtrlKind::RadioButton},
    {"check_box", CtrlKind::CheckBox},
    {"switch", CtrlKind::Switch},
    {"text_message", CtrlKind::TextMessage},
    {"text_box", CtrlKind::TextBox},
    {"decoration", CtrlKind::Decoration},
    {"picture", CtrlKind::Picture},
    {"graph", CtrlKind::Graph},
    {"strip_chart", CtrlKind::StripChart},
};

struct TypeName {
    const char* name;
    DataType type;
};
constexpr TypeName kTypes[] = {
    {"u16", DataType::UInt16},  {"int", DataType::Int},       {"double", DataType::Double},
    {"float", DataType::Float}, {"string", DataType::String}, {"none", DataType::None},
};

// Gives the data type a control gets when the file names none. TypeFits also uses it to sort kinds
// into those holding nothing, text or numbers.
DataType DefaultType(CtrlKind kind) {
    switch (kind) {
    case CtrlKind::Numeric:
        return DataType::Double;
    case CtrlKind::Ring:
    case CtrlKind::ToggleButton:
    case CtrlKind::RadioButton:
    case CtrlKind::CheckBox:
    case CtrlKind::Switch:
        return DataType::Int;
    case CtrlKind::TextMessage:
    case CtrlKind::TextBox:
        return DataType::String;
    default:
        return DataType::None;
    }
}

// Which data types a kind of control can hold.
bool TypeFits(CtrlKind kind, DataType type) {
    // A kind accepts any type from its default's family. A check box may be "double" but not
    // "string", a numeric control may be "u16", and a picture may only be "none".
    switch (DefaultType(kind)) {
    case DataType::None:
        return type == DataType::None;
    case DataType::String:
        return type == DataType::String;
    default:
        return IsNumericType(type);
    }
}

bool IsGraphKind(CtrlKind kind) { return kind == CtrlKind::Graph || kind == CtrlKind::StripChart; }

// An absent axis leaves *axis and *label as they were. Mode defaults to auto; min and max come
// together or not at all, manual scaling needs them, and auto may still carry them. min must be
// strictly below max, so min 0 with max 0 fails.
void ReadAxis(const json& obj, const char* key, const std::string& where, Axis* axis,
              std::string* label) {
    const json* v = Find(obj, key);
    if (!v) return;
    const std::string here = where + " " + key;
    if (!v->is_object()) Fail(here, "must be an object");
    CheckKeys(*v, here, {"min", "max", "mode", "label"});
    const std::string mode = Str(*v, "mode", here, "auto");
    if (mode != "manual" && mode != "auto") Fail(here, "\"mode\" must be \"manual\" or \"auto\"");
    axis->mode = mode == "manual" ? kScaleManual : kScaleAuto;
    const json* min = Find(*v, "min");
    const json* max = Find(*v, "max");
    if (!min != !max) Fail(here, "\"min\" and \"max\" go together");
    if (axis->mode == kScaleManual && !min) Fail(here, "manual scaling needs \"min\" and \"max\"");
    if (min) {
        axis->min = DoubleOf(NumberOf(*min, "min", here));
        axis->max = DoubleOf(NumberOf(*max, "max", here));
        if (!(axis->min < axis->max)) Fail(here, "\"min\" must be below \"max\"");
    }
    *label = Str(*v, "label", here);
}

Control ReadControl(const json& obj, const std::string& panelWhere) {
    // The ID is read before anything else so that every later message can name the control.
    if (!obj.is_object()) Fail(panelWhere, "a control must be an object");
    Control c;
    const json* idField = Find(obj, "id");
    if (!idField) Fail(panelWhere, "a control has no \"id\"");
    c.id = static_cast<int>(IntOf(*idField, "id", panelWhere, 1, 9999));
    const std::string where = panelWhere + " control " + std::to_string(c.id);

    // Lists every field that any kind may have; fields that belong only to certain kinds are
    // refused further down.
    CheckKeys(obj, where, {"id",         "name",      "kind",       "label",
                           "left",       "top",       "width",      "height",
                           "type",       "value",     "min",        "max",
                           "precision",  "indicator", "items",      "dimmed",
                           "visible",    "callback",  "on_text",    "off_text",
                           "lines",      "color",     "text_color", "text_bgcolor",
                           "point_size", "font",      "image",      "x_axis",
                           "y_axis",     "cursors",   "traces",     "points_per_screen"});

    const json* kindField = Find(obj, "kind");
    // Presence is checked separately because Str would turn a missing kind into an empty fallback.
    if (!kindField) Fail(where, "no \"kind\"");
    const std::string kindName = Str(obj, "kind", where);
    bool kindKnown = false;
    for (const KindName& k : kKinds) {
        if (kindName == k.name) {
            c.kind = k.kind;
            kindKnown = true;
        }
    }
    if (!kindKnown) Fail(where, "unknown kind \"" + kindName + "\"");

    // Fields that only some kinds have.
    auto only = [&](const char* key, bool allowed) {
        // A field present on a kind that does not have it rejects the file, for example "items" on
        // a numeric control.
        if (!allowed && Find(obj, key)) {
            Fail(where, std::string("a ") + kindName + " has no \"" + key + "\"");
        }
    };
    const bool binary = IsBinaryKind(c.kind);
    only("items", c.kind == CtrlKind::Ring);
    only("lines", c.kind == CtrlKind::TextBox);
    only("min", c.kind == CtrlKind::Numeric || c.kind == CtrlKind::Ring);
    only("max", c.kind == CtrlKind::Numeric || c.kind == CtrlKind::Ring);
    only("on_text", c.kind == CtrlKind::Switch || c.kind == CtrlKind::ToggleButton);
    only("off_text", c.kind == CtrlKind::Switch || c.kind == CtrlKind::ToggleButton);
    only("image", c.kind == CtrlKind::Picture);
    only("x_axis", IsGraphKind(c.kind));
    only("y_axis", IsGraphKind(c.kind));
    only("cursors", c.kind == CtrlKind::Graph);
    only("traces", c.kind == CtrlKind::StripChart);
    only("points_per_screen", c.kind == CtrlKind::StripChart);

    c.name = Str(obj, "name", where);
    c.label = Str(obj, "label", where);
    c.left = static_cast<int>(Int(obj, "left", where, -100000, 100000, 0));
    c.top = static_cast<int>(Int(obj, "top", where, -100000, 100000, 0));
    c.width = static_cast<int>(Int(obj, "width", where, 0, 100000, 100));
    c.height = static_cast<int>(Int(obj, "height", where, 0, 100000, 24));
    c.precision = static_cast<int>(Int(obj, "precision", where, 0, 15, 0));
    c.indicator = Bool(obj, "indicator", where, false);
    c.dimmed = Bool(obj, "dimmed", where, false);
    c.visible = Bool(obj, "visible", where, true);
    c.callbackName = Str(obj, "callback", where);
    // An absent colour gives -1, a value the range 0 to 0xFFFFFF does not allow in the file
    // itself.
    c.color = static_cast<int>(Int(obj, "color", where, 0, 0xFFFFFF, -1));
    c.textColor = static_cast<int>(Int(obj, "text_color", where, 0, 0xFFFFFF, -1));
    c.textBgColor = static_cast<int>(Int(obj, "text_bgcolor", where, 0, 0xFFFFFF, -1));
    // point_size must be 1 to 500 when present; an absent one gives 0.
    c.pointSize = static_cast<int>(Int(obj, "point_size", where, 1, 500, 0));
    c.font = Str(obj, "font", where);
    c.imageFile = Str(obj, "image", where);
    // Only switches and toggle buttons carry on and off text, defaulting to "On" and "Off".
    if (c.kind == CtrlKind::Switch || c.kind == CtrlKind::ToggleButton) {
        c.onText = Str(obj, "on_text", where, "On");
        c.offText = Str(obj, "off_text", where, "Off");
    }

    // Data type and range.
    c.type = DefaultType(c.kind);
    // An explicit type must be a known name and must fit the kind; without one, the type from
    // DefaultType stays.
    if (Find(obj, "type")) {
        const std::string typeName = Str(obj, "type", where);
        bool typeKnown = false;
        for (const TypeName& t : kTypes) {
            if (typeName == t.name) {
                c.type = t.type;
                typeKnown = true;
            }
        }
        if (!typeKnown) Fail(where, "unknown type \"" + typeName + "\"");
        if (!TypeFits(c.kind, c.type)) Fail(where, "a " + kindName + " cannot hold " + typeName);
    }
    const bool numeric = IsNumericType(c.type);
    // Binary kinds start with a range of 0 to 1 and others with the whole range of their type;
    // None and String give 0 to 0. Only numeric and ring controls may override the range, as the
    // checks above enforce.
    c.min = binary ? 0 : TypeMin(c.type);
    c.max = binary ? 1 : TypeMax(c.type);
    for (const char* key : {"min", "max"}) {
        const json* v = Find(obj, key);
        if (!v) continue;
        const double bound = DoubleOf(NumberOf(*v, key, where));
        // Integer types need whole bounds: an int control refuses "max": 2.5 and a u16 one refuses
        // "min": -1, while double and float take fractions.
        const bool integral =
            c.type == DataType::Double || c.type == DataType::Float || bound == std::trunc(bound);
        if (bound < TypeMin(c.type) || bound > TypeMax(c.type) || !integral) {
            Fail(where, std::string("\"") + key + "\" does not fit the control's type");
        }
        (std::string(key) == "min" ? c.min : c.max) = bound;
    }
    // Checked after both bounds are read, so their order in the file does not matter.
    if (c.min > c.max) Fail(where, "\"min\" is above \"max\"");

    // Ring items, each [label, value] with a value the ring's type holds exactly.
    if (const json* items = Find(obj, "items")) {
        if (!items->is_array()) Fail(where, "\"items\" must be an array");
        for (const json& item : *items) {
            if (!item.is_array() || item.size() != 2 || !item[0].is_string()) {
                Fail(where, "each item must be [label, value]");
            }
            const double value = DoubleOf(NumberOf(item[1], "items", where));
            // The probe is the ring without items, so CoerceNumber checks type and range only, and
            // the value must come back unchanged. On an int ring with max 10, 1.5 comes back as 1
            // and 20 as 10, so both fail.
            Control probe = c;
            probe.items.clear();
            std::optional<Value> asType = CoerceNumber(probe, value);
            if (!asType || ValueAsDouble(*asType) != value) {
                Fail(where, "item value does not fit the ring's type and range");
            }
            c.items.push_back(RingItem{item[0].get<std::string>(), value});
        }
    }

    // Initial value.
    const json* value = Find(obj, "value");
    if (c.type == DataType::None) {
        if (value) Fail(where, "a " + kindName + " has no value");
    } else if (c.type == DataType::String) {
        // A given value must be a string; an absent one gives empty text.
        const std::string text = value ? Str(obj, "value", where) : "";
        if (c.kind == CtrlKind::TextBox) {
            if (const json* lines = Find(obj, "lines")) {
                if (value) Fail(where, "give \"value\" or \"lines\", not both");
                if (!lines->is_array()) Fail(where, "\"lines\" must be an array of strings");
                std::string joined;
                for (std::size_t i = 0; i < lines->size(); ++i) {
                    // Each element must be a string, and the array may hold at most
                    // kMaxTextBoxLines entries. An empty array passes and gives an empty value
                    // with no lines.
                    if (!(*lines)[i].is_string() || lines->size() > kMaxTextBoxLines) {
                        Fail(where, "\"lines\" must be an array of strings");
                    }
                    if (i) joined += '\n';
                    joined += (*lines)[i].get<std::string>();
                }
                // Lines are stored as given, so [""] keeps one empty line, whereas splitting its
                // joined text would give none.
                c.lines.clear();
                for (const json& line : *lines)
                    c.lines.push_back(line.get<std::string>());
                c.value = joined;
            } else {
                SetTextBoxText(c, text);
            }
        } else {
            c.value = text;
        }
    } else if (numeric) {
        // Items were read above, so a given value is checked against them; it is also clamped into
        // range and turned into 0 or 1 for binary kinds. Without a value, a ring with items shows
        // its first item, and any other control takes 0 pulled into range, so a range of 5 to 10
        // starts at 5.
        std::optional<Value> v;
        if (value) {
            v = CoerceNumber(c, NumberOf(*value, "value", where));
            if (!v) Fail(where, "\"value\" is not one of the ring's items");
        } else if (c.kind == CtrlKind::Ring && !c.items.empty()) {
            v = CoerceNumber(c, c.items.front().value);
        } else {
            v = CoerceNumber(c, std::int64_t{0});
        }
        c.value = *v;
    }

    // Graph and strip chart.
    ReadAxis(obj, "x_axis", where, &c.xAxis, &c.xLabel);
    ReadAxis(obj, "y_axis", where, &c.yAxis, &c.yLabel);
    // Cursors are numbered from 1 up to the count given. Only graphs may have the field, so other
    // kinds get no cursors.
    const int cursors = static_cast<int>(Int(obj, "cursors", where, 0, kMaxCursors, 0));
    for (int i = 1; i <= cursors; ++i)
        c.cursors[i] = Cursor{};
    if (c.kind == CtrlKind::StripChart) {
        c.numTraces = static_cast<int>(Int(obj, "traces", where, 1, kMaxTraces, 1));
        c.pointsPerScreen =
            static_cast<int>(Int(obj, "points_per_screen", where, 1, kMaxPointsPerScreen, 100));
        // Creates one trace per configured trace, matching what SetNumTraces keeps at run time.
        c.traces.resize(static_cast<std::size_t>(c.numTraces));
    }
    return c;
}

Panel ReadPanel(const json& obj) {
    // The resource number is read first so the panel's messages can name it; until then, errors
    // name only "panel".
    if (!obj.is_object()) Fail("", "a panel must be an object");
    const json* resource = Find(obj, "resource");
    if (!resource) Fail("", "a panel has no \"resource\" number");
    Panel p;
    p.resourceId = static_cast<int>(IntOf(*resource, "resource", "panel", 1, 9999));
    const std::string where = "panel " + std::to_string(p.resourceId);
    CheckKeys(obj, where, {"resource", "name", "title", "width", "height", "callback", "controls"});
    p.name = Str(obj, "name", where);
    p.title = Str(obj, "title", where);
    p.width = static_cast<int>(Int(obj, "width", where, 0, 100000, 640));
    p.height = static_cast<int>(Int(obj, "height", where, 0, 100000, 480));
    p.callbackName = Str(obj, "callback", where);
    if (const json* controls = Find(obj, "controls")) {
        if (!controls->is_array()) Fail(where, "\"controls\" must be an array");
        for (const json& item : *controls) {
            Control c = ReadControl(item, where);
            const int id = c.id;
            // Control IDs must be unique within a panel; a repeated ID rejects the file.
            if (!p.controls.emplace(id, std::move(c)).second) {
                Fail(where, "control ID " + std::to_string(id) + " appears twice");
            }
        }
    }
    return p;
}

} // namespace

// Runs two passes over the same text. The SAX screen catches syntax, depth and repeated keys; then
// the document is built and checked field by field, with comments allowed in both passes. Any Fail
// or library exception leaves rc at kUiBadFile and its message in reason, and *why is written only
// on failure.
int ParsePanelResource(const std::string& text, int resourceId, Panel* panel, std::string* why) {
    std::string reason;
    int rc = kUiBadFile;
    try {
        Screen screen;
        // The last two arguments ask for strict parsing, so trailing text fails, and let comments
        // through.
        if (!json::sax_parse(text, &screen, json::input_format_t::json, true, true)) {
            reason = screen.why.empty() ? "not valid JSON" : screen.why;
        } else {
            // Exceptions are turned off here because the screen has already accepted the same
            // text.
            const json doc = json::parse(text, nullptr, false, true);
            if (!doc.is_object()) Fail("", "the file must hold one JSON object");
            CheckKeys(doc, "", {"format", "version", "panels"});
            if (Str(doc, "format", "") != "tavrik-panels") {
                Fail("", "\"format\" must be \"tavrik-panels\"");
            }
            const json* version = Find(doc, "version");
            // IntOf itself rejects any version other than 1 with its own range message, so this
            // message appears only when the field is absent.
            if (!version || IntOf(*version, "version", "", 1, 1) != 1) {
                Fail("", "\"version\" must be 1");
            }
            const json* panels = Find(doc, "panels");
            if (!panels || !panels->is_array()) Fail("", "\"panels\" must be an array");
            // The whole file is checked, not only the panel asked for.
            std::set<int> seen;
            bool found = false;
            for (const json& item : *panels) {
                Panel p = ReadPanel(item);
                if (!seen.insert(p.resourceId).second) {
                    Fail("", "panel resource " + std::to_string(p.resourceId) + " appears twice");
                }
                if (p.resourceId == resourceId) {
                    *panel = std::move(p);
                    found = true;
                }
            }
            if (found) {
                rc = 0;
            } else {
                // A valid file without the requested panel gives kUiNoSuchPanel rather than
                // kUiBadFile.
                rc = kUiNoSuchPanel;
                reason = "no panel resource " + std::to_string(resourceId);
            }
        }
    } catch (const BadFile& e) {
        reason = e.why;
    } catch (const std::exception& e) {
        // Other exceptions, such as those from the library or from allocation, are reported with
        // their own text.
        reason = e.what();
    }
    if (rc != 0 && why) *why = reason;
    return rc;
}

// Opens the file without blocking, refuses anything but a regular file, reads in 64 KiB chunks
// until end of file and hands the text to ParsePanelResource. Every failure in this function is
// kUiBadFile with a reason.
int ReadPanelResource(const std::string& path, int resourceId, Panel* panel, std::string* why) {
    auto fail = [&](const std::string& reason) {
        if (why) *why = reason;
        return kUiBadFile;
    };
    // Non-blocking, so a FIFO of that name cannot stall start-up.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(std::string("cannot open: ") + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail("not a regular file");
    }
    std::string text;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return fail(std::string("cannot read: ") + std::strerror(errno));
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        // The size is checked after each chunk. A file of exactly kMaxResourceFileBytes is read in
        // full, and one byte more is refused.
        if (text.size() > kMaxResourceFileBytes) {
            ::close(fd);
            return fail("larger than " + std::to_string(kMaxResourceFileBytes) + " bytes");
        }
    }
    ::close(fd);
    return ParsePanelResource(text, resourceId, panel, why);
}

} // namespace engine::model
