/*
 * Turns property-list XML into a tree of PlistValue and reads that tree back leniently.
 * parseFile() loads the bytes through FileUtils and hands them to parse(), which has tinyxml2
 * build a document and then calls convert() recursively on its elements. Malformed XML or an
 * unexpected structure stops the parse with false and an optional message, whereas the accessors
 * never fail: a wrong type or a missing key yields the caller's default or a shared empty object.
 * The geometry helpers at the end work apart from the tree, on strings such as "{10, 20}".
 */
#include "platform/services/Plist.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <tinyxml2.h>

#include "platform/services/FileUtils.h"

namespace platform {

namespace {
// Lookups return references, so a miss needs an object that outlives the call; this one static
// lets chained lookups such as v["a"]["b"] run through missing keys.
const PlistValue& nullValue() {
    static const PlistValue v;
    return v;
}
const PlistValue::Array& emptyArray() {
    static const PlistValue::Array a;
    return a;
}
const PlistValue::Dict& emptyDict() {
    static const PlistValue::Dict d;
    return d;
}
} // namespace

bool PlistValue::asBool(bool def) const {
    switch (type_) {
    case Type::Bool: return b_;
    case Type::Integer: return i_ != 0;
    case Type::Real: return d_ != 0;
    // Any other text, including "yes" and the empty string, is false rather than def.
    case Type::String: return s_ == "true" || s_ == "1" || s_ == "YES";
    default: return def;
    }
}

// Reals are cut towards zero (-2.7 gives -2), and the limits of 9.2e18 lie just inside the range
// of long long, so the cast is always defined.
long long PlistValue::asInt(long long def) const {
    switch (type_) {
    case Type::Bool: return b_ ? 1 : 0;
    case Type::Integer: return i_;
    // A real that no integer holds (1e30, nan) gives the default instead of an undefined value.
    case Type::Real: return std::isfinite(d_) && d_ > -9.2e18 && d_ < 9.2e18 ? static_cast<long long>(d_) : def;
    // Only an empty string gives def: "12px" reads as 12, and "abc" as 0.
    case Type::String: return s_.empty() ? def : std::strtoll(s_.c_str(), nullptr, 10);
    default: return def;
    }
}

double PlistValue::asDouble(double def) const {
    switch (type_) {
    case Type::Bool: return b_ ? 1 : 0;
    case Type::Integer: return double(i_);
    case Type::Real: return d_;
    case Type::String: return s_.empty() ? def : std::strtod(s_.c_str(), nullptr);
    default: return def;
    }
}

std::string PlistValue::asString(const std::string& def) const {
    switch (type_) {
    case Type::String: return s_;
    case Type::Integer: return std::to_string(i_);
    case Type::Real: {
        char buf[64];
        // %g keeps six significant digits, so 1234567.0 becomes "1.23457e+06" and does not survive
        // a round trip.
        std::snprintf(buf, sizeof buf, "%g", d_);
        return buf;
    }
    case Type::Bool: return b_ ? "true" : "false";
    default: return def;
    }
}

const PlistValue::Array& PlistValue::asArray() const { return array_ ? *array_ : emptyArray(); }
const PlistValue::Dict& PlistValue::asDict() const { return dict_ ? *dict_ : emptyDict(); }

const PlistValue& PlistValue::operator[](const std::string& key) const {
    if (!dict_) return nullValue();
    auto it = dict_->find(key);
    return it == dict_->end() ? nullValue() : it->second;
}

bool PlistValue::has(const std::string& key) const { return dict_ && dict_->count(key); }

PlistValue PlistValue::makeBool(bool b) { PlistValue v; v.type_ = Type::Bool; v.b_ = b; return v; }
PlistValue PlistValue::makeInt(long long i) { PlistValue v; v.type_ = Type::Integer; v.i_ = i; return v; }
PlistValue PlistValue::makeReal(double d) { PlistValue v; v.type_ = Type::Real; v.d_ = d; return v; }
PlistValue PlistValue::makeString(std::string s) { PlistValue v; v.type_ = Type::String; v.s_ = std::move(s); return v; }
PlistValue PlistValue::makeArray(Array a) {
    PlistValue v;
    v.type_ = Type::Array;
    // asArray() tests this pointer rather than type_, so an array value must always have it set,
    // even when the array is empty.
    v.array_ = std::make_shared<Array>(std::move(a));
    return v;
}
PlistValue PlistValue::makeDict(Dict d) {
    PlistValue v;
    v.type_ = Type::Dict;
    v.dict_ = std::make_shared<Dict>(std::move(d));
    return v;
}

namespace plist {

namespace {
// Builds the value for one element and its descendants. out is assigned only once the whole
// element has converted, so a failure leaves it untouched.
bool convert(const tinyxml2::XMLElement* e, PlistValue& out, std::string* error, int depth) {
    // The root has depth 0, so depth 64 still passes and 65 fails; this bounds the recursion on
    // the call stack.
    if (depth > 64) {
        if (error) *error = "nesting too deep";
        return false;
    }
    std::string name = e->Name();
    const char* text = e->GetText();
    // GetText() is null for an element such as <string/>, which thus becomes "", while an empty
    // <integer/> becomes 0.
    std::string t = text ? text : "";
    if (name == "dict") {
        PlistValue::Dict d;
        for (const tinyxml2::XMLElement* k = e->FirstChildElement(); k; k = k->NextSiblingElement()) {
            if (std::string(k->Name()) != "key") {
                if (error) *error = std::string("expected <key>, found <") + k->Name() + ">";
                return false;
            }
            const tinyxml2::XMLElement* v = k->NextSiblingElement();
            if (!v) {
                if (error) *error = "key without value";
                return false;
            }
            PlistValue child;
            if (!convert(v, child, error, depth + 1)) return false;
            // A repeated key keeps its last value, and a key without text is stored under "".
            d[k->GetText() ? k->GetText() : ""] = std::move(child);
            // Keys and values are siblings, so this steps onto the value and the loop header then
            // moves to the next key.
            k = v;
        }
        out = PlistValue::makeDict(std::move(d));
    } else if (name == "array") {
        PlistValue::Array a;
        for (const tinyxml2::XMLElement* v = e->FirstChildElement(); v; v = v->NextSiblingElement()) {
            PlistValue child;
            if (!convert(v, child, error, depth + 1)) return false;
            a.push_back(std::move(child));
        }
        out = PlistValue::makeArray(std::move(a));
    } else if (name == "string" || name == "date" || name == "data") {
        // Dates and data stay as their raw text; base64 is not decoded.
        out = PlistValue::makeString(t);
    } else if (name == "integer") {
        out = PlistValue::makeInt(std::strtoll(t.c_str(), nullptr, 10));
    } else if (name == "real") {
        out = PlistValue::makeReal(std::strtod(t.c_str(), nullptr));
    } else if (name == "true") {
        out = PlistValue::makeBool(true);
    } else if (name == "false") {
        out = PlistValue::makeBool(false);
    } else {
        if (error) *error = "unknown element <" + name + ">";
        return false;
    }
    return true;
}
} // namespace

bool parse(const std::string& xml, PlistValue& out, std::string* error) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.c_str(), xml.size()) != tinyxml2::XML_SUCCESS) {
        if (error) *error = doc.ErrorStr() ? doc.ErrorStr() : "XML error";
        return false;
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root) {
        if (error) *error = "empty document";
        return false;
    }
    // The <plist> wrapper is optional, and only its first child element is converted.
    if (std::string(root->Name()) == "plist") root = root->FirstChildElement();
    if (!root) {
        if (error) *error = "empty plist";
        return false;
    }
    return convert(root, out, error, 0);
}

bool parseFile(const std::string& name, PlistValue& out, std::string* error) {
    FileUtils* fu = FileUtils::getInstance();
    std::vector<uint8_t> data;
    if (!fu->getData(name, data)) {
        fu->reportMissing(name);
        if (error) *error = "cannot read " + name;
        return false;
    }
    // Noted before parsing, so a file that can be read but holds bad XML is noted too.
    fu->noteOpened(name);
    return parse(std::string(data.begin(), data.end()), out, error);
}

Vec2 parsePoint(const std::string& s) {
    float x = 0, y = 0;
    // Blanks in the format match any amount of whitespace, even none. Scanning stops at the first
    // mismatch and leaves the remaining zeros: "{10}" gives (10, 0).
    std::sscanf(s.c_str(), " { %f , %f }", &x, &y);
    return {x, y};
}

Size parseSize(const std::string& s) {
    Vec2 p = parsePoint(s);
    return {p.x, p.y};
}

Rect parseRect(const std::string& s) {
    float x = 0, y = 0, w = 0, h = 0;
    // Both inner pairs need their braces: "{{1,2},{3,4}}" fills all four numbers, but "{1,2,3,4}"
    // fails at the second brace and gives an all-zero rectangle.
    std::sscanf(s.c_str(), " { { %f , %f } , { %f , %f } }", &x, &y, &w, &h);
    return Rect(x, y, w, h);
}

} // namespace plist

} // namespace platform
