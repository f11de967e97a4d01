#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

// One value of an XML property list: a string, number, boolean, array or dictionary.
class PlistValue {
public:
    enum class Type { Null, Bool, Integer, Real, String, Array, Dict };
    using Array = std::vector<PlistValue>;
    using Dict = std::map<std::string, PlistValue>;

    PlistValue() = default;
    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }

    // Reads the value as a boolean ("true"/"1" strings count as true).
    bool asBool(bool def = false) const;
    // Reads the value as an integer (reals are truncated, strings parsed; a real beyond the
    // integers' range gives def).
    long long asInt(long long def = 0) const;
    // Reads the value as a real (integers and strings converted).
    double asDouble(double def = 0) const;
    // Reads the value as text (numbers formatted).
    std::string asString(const std::string& def = "") const;
    const Array& asArray() const;
    const Dict& asDict() const;
    // Member of a dictionary (a null value when missing or not a dictionary).
    const PlistValue& operator[](const std::string& key) const;
    // True when a dictionary has the key.
    bool has(const std::string& key) const;

    static PlistValue makeBool(bool b);
    static PlistValue makeInt(long long i);
    static PlistValue makeReal(double d);
    static PlistValue makeString(std::string s);
    static PlistValue makeArray(Array a);
    static PlistValue makeDict(Dict d);

private:
    Type type_ = Type::Null;
    bool b_ = false;
    long long i_ = 0;
    double d_ = 0;
    std::string s_;
    std::shared_ptr<Array> array_;
    std::shared_ptr<Dict> dict_;
};

// Parses XML property lists.
namespace plist {
// Parses text; false (and a message in error) when it is not a property list.
bool parse(const std::string& xml, PlistValue& out, std::string* error = nullptr);
// Reads and parses an asset or absolute file; a missing file is reported to FileUtils.
bool parseFile(const std::string& name, PlistValue& out, std::string* error = nullptr);
// Parses "{x,y}" (also used for sizes).
Vec2 parsePoint(const std::string& s);
// Parses "{w,h}".
Size parseSize(const std::string& s);
// Parses "{{x,y},{w,h}}".
Rect parseRect(const std::string& s);
} // namespace plist

} // namespace platform
