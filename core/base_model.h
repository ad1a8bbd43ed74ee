#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/base/json.h"

// The longest text of each kind that the client keeps, shows or stores of an answer
// (base::keptValue keeps a longer one by its start, and an object or a list where a text or a
// number is read as null). Each is far above any real value of its kind, and far below what
// would swell a record, a label, a log line or the task cache.
struct TextBound {
  // A title, a name, a phone number, an amount, an answer; a stored preference's text too
  // (PreferenceText::kMaxBytes). The service's titles hold a few dozen bytes.
  static constexpr std::size_t kTitle = 1024;
  // A description or a message shown in full (reward conditions, a summary, a quiz question and
  // its options, an error message): about 1,300 Chinese characters, more than a screen shows.
  static constexpr std::size_t kDescription = 4096;
  // An address (a picture's, a page's, a download's): the longest request line common HTTP
  // servers take (8 KiB: nginx's header buffers; Apache's 8,190 bytes).
  static constexpr std::size_t kAddress = 8192;
};

// Common base of the records made from the service's JSON dictionaries. A record type answers
// its key table (property name -> JSON key, in order) and its setters (property name ->
// member); setModelData fills every property of the table whose setter the record has, storing
// each value as it came (absent, null, or the JSON value, whatever its type), within its
// property's bound: a longer text by its start, an object or a list as null (base::keptValue).
//
// A record type derives from RecordModel<Self> and lists its properties once, in one table
// from which the key table, the setters and the filling are derived (and a store of the
// record, such as the task cache, derives its columns):
//   class MerchantModel : public RecordModel<MerchantModel> {
//    public:
//     base::Value name, phone;
//     static std::span<const Property> properties() {
//       static constexpr Property table[] = {{"name", "name", &MerchantModel::name, Property::Text},
//                                            {"phone", "tel", &MerchantModel::phone, Property::Text}};
//       return table;
//     }
//   };
//   auto m = BaseModel::initWithContent<MerchantModel>(answerValue);
class BaseModel {
 public:
  using KeyTable = std::vector<std::pair<std::string, std::string>>;

  virtual ~BaseModel() = default;

  // A new record of type M filled from `content`; content that is not a dictionary leaves
  // every property absent.
  template <typename M>
  static std::shared_ptr<M> initWithContent(base::ValueRef content) {
    auto model = std::make_shared<M>();
    model->setModelData(content);
    return model;
  }
  // The same, taking the values out of `content` rather than copying them.
  template <typename M>
  static std::shared_ptr<M> initWithContent(base::Json&& content) {
    auto model = std::make_shared<M>();
    model->setModelData(std::move(content));
    return model;
  }

  // The records of type M made of the entries of a list an answer brings, in order: at most
  // `maxRecords` of them (the first), the rest dropped and logged (base::keptEntries; `logTag`
  // and `what` name the list in the log line). An entry that is not a dictionary makes a
  // record with every property absent; a list that is not an array makes none. Every list of
  // records is made here, each with a bound sized by what its screen makes of one record.
  template <typename M>
  static std::vector<std::shared_ptr<M>> recordsFrom(const base::Json& list, std::size_t maxRecords,
                                                     std::string_view logTag, std::string_view what) {
    return makeRecords<M>(base::keptEntries(list, maxRecords, logTag, what));
  }
  // The same, taking the values out of the list's entries rather than copying them.
  template <typename M>
  static std::vector<std::shared_ptr<M>> recordsFrom(base::Json&& list, std::size_t maxRecords,
                                                     std::string_view logTag, std::string_view what) {
    return makeRecords<M>(base::keptEntries(list, maxRecords, logTag, what));
  }

  // The key table; the base has none.
  virtual std::optional<KeyTable> mapAttributes() const { return std::nullopt; }
  // "set" + the name with its first character upper-cased ("idNum" -> "setIdNum").
  static std::string setterNameMethod(std::string_view propertyName);
  // Fills the properties of the key table from `content`: each one whose setter the record
  // has gets the value under its key as base::keptValue keeps it (a property of a record that
  // names no bound of its own is held to TextBound::kTitle), absent when the key is missing or
  // `content` is not a dictionary.
  void setModelData(base::ValueRef content) { fillProperties(content ? &*content : nullptr); }
  // The same, taking the values out of `content` (what is taken is left null there).
  void setModelData(base::Json&& content) { takeProperties(content); }

  // Whether the record has the setter of that name, and calling it.
  virtual bool respondsToSetter(std::string_view setterName) const;
  virtual bool performSetter(std::string_view setterName, base::Value value);

  // Typed reads of a stored value, leaving the value as stored: its text form ("" when absent
  // or null) and its integer reading (0 when absent, null or not a number).
  static std::string textOf(const base::Value& v) { return base::textValue(v); }
  static std::int64_t integerOf(const base::Value& v) { return base::integerValue(v); }

 protected:
  // setModelData's work (`content` null when absent). The base walks the key table and asks
  // for each setter by name; RecordModel does the same from its table directly.
  virtual void fillProperties(const base::Json* content);
  // setModelData's work when the values may be taken; the base copies them.
  virtual void takeProperties(base::Json& content) { fillProperties(&content); }

 private:
  template <typename M, typename J>
  static std::vector<std::shared_ptr<M>> makeRecords(std::span<J> entries) {
    std::vector<std::shared_ptr<M>> records;
    records.reserve(entries.size());
    for (J& entry : entries) {
      if constexpr (std::is_const_v<J>) {
        records.push_back(initWithContent<M>(entry));
      } else {
        records.push_back(initWithContent<M>(std::move(entry)));
      }
    }
    return records;
  }
};

// One property of a record type M.
template <typename M>
struct RecordProperty {
  enum Kind { Text, Integer };

  const char* name;         // the property's name; its setter is BaseModel::setterNameMethod(name)
  const char* key;          // the JSON key that fills it (one property per key); null: never filled
  base::Value M::*member;   // null: the key names no property and fills nothing
  Kind kind;                // how a store keeps the value: as text or as an integer
  // The longest text the property keeps (a number property reads a text's leading digits).
  std::size_t maxBytes = TextBound::kTitle;
};

// The base of a record type whose static properties() answers its one table of properties
// (std::span<const RecordProperty<M>>), in the record's order. Everything a record does by
// property name is derived from it.
template <typename M>
class RecordModel : public BaseModel {
 public:
  using Property = RecordProperty<M>;
  using Member = base::Value M::*;

  // Every entry with a JSON key, in table order, as property name -> key.
  std::optional<KeyTable> mapAttributes() const final {
    KeyTable table;
    for (const Property& p : M::properties()) {
      if (p.key != nullptr) table.emplace_back(p.name, p.key);
    }
    return table;
  }
  bool respondsToSetter(std::string_view setterName) const final { return memberOfSetter(setterName) != nullptr; }
  bool performSetter(std::string_view setterName, base::Value value) final {
    const Member member = memberOfSetter(setterName);
    if (member == nullptr) return false;
    static_cast<M*>(this)->*member = std::move(value);
    return true;
  }

  // Of a dictionary, the members that fill a record of this type, taken out of it into a
  // dictionary of their own, each as the record keeps it (a record made of either is the same);
  // anything else as null, which makes the same empty record. For a screen that keeps an
  // answer's entries as dictionaries and makes its records of them when needed: it keeps no
  // more of an entry than its records read.
  static base::Json recordMembers(base::Json&& content) {
    if (!content.is_object()) return base::Json();
    base::Json kept = base::Json::object();
    auto& members = content.get_ref<base::Json::object_t&>();
    auto it = members.begin();
    for (const auto& [key, entry] : keyIndex()) {
      while (it != members.end() && std::string_view(it->first) < key) ++it;
      if (it != members.end() && it->first == key) {
        kept.emplace(it->first, *base::keptValue(std::move(it->second), entry.maxBytes, key));
      }
    }
    return kept;
  }

 protected:
  // The same as the base's walk (the key table and the setters come from one table, and
  // neither can be overridden further), without forming a name per property.
  void fillProperties(const base::Json* content) final { fill(content); }
  void takeProperties(base::Json& content) final { fill(&content); }

 private:
  // The dictionary's keys and the table's keys are both walked in sorted order, side by side,
  // rather than each key looked up on its own. From a mutable dictionary the values are moved.
  template <typename J>
  void fill(J* content) {
    M& self = *static_cast<M*>(this);
    const auto& index = keyIndex();
    if (content == nullptr || !content->is_object()) {
      for (const auto& [key, entry] : index) (self.*entry.member).reset();
      return;
    }
    auto& members = content->template get_ref<std::conditional_t<std::is_const_v<J>, const base::Json::object_t&,
                                                                  base::Json::object_t&>>();
    auto it = members.begin();
    for (const auto& [key, entry] : index) {
      while (it != members.end() && std::string_view(it->first) < key) ++it;
      base::Value& slot = self.*entry.member;
      if (it != members.end() && it->first == key) {
        if constexpr (std::is_const_v<J>) {
          slot = base::keptValue(it->second, entry.maxBytes, key);
        } else {
          slot = base::keptValue(std::move(it->second), entry.maxBytes, key);
        }
      } else {
        slot.reset();
      }
    }
  }

  // The member whose setter is `setterName`; null when the record has no such setter.
  static Member memberOfSetter(std::string_view setterName) {
    const auto& index = setterIndex();
    auto it = std::lower_bound(index.begin(), index.end(), setterName,
                               [](const auto& entry, std::string_view name) { return entry.first < name; });
    return it != index.end() && it->first == setterName ? it->second : nullptr;
  }

  // JSON key -> member and bound for every property a key fills, sorted by key; built once per
  // record type.
  struct KeyEntry {
    Member member;
    std::size_t maxBytes;
  };
  static const std::vector<std::pair<std::string_view, KeyEntry>>& keyIndex() {
    static const auto index = [] {
      std::vector<std::pair<std::string_view, KeyEntry>> out;
      for (const Property& p : M::properties()) {
        if (p.key != nullptr && p.member != nullptr) out.emplace_back(p.key, KeyEntry{p.member, p.maxBytes});
      }
      std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      return out;
    }();
    return index;
  }

  // Setter name -> member, sorted by name; built once per record type.
  static const std::vector<std::pair<std::string, Member>>& setterIndex() {
    static const auto index = [] {
      std::vector<std::pair<std::string, Member>> out;
      for (const Property& p : M::properties()) {
        if (p.member != nullptr) out.emplace_back(setterNameMethod(p.name), p.member);
      }
      std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      return out;
    }();
    return index;
  }
};
