// Record types filled from the service's dictionaries.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "core/ad_model.h"
#include "core/list_model.h"

namespace {

base::Json parse(const char* text) { return *base::parseJson(text); }

TEST(BaseModel, SetterNamesAndTheBaseFillsNothing) {
  EXPECT_EQ(BaseModel::setterNameMethod("idNum"), "setIdNum");
  EXPECT_EQ(BaseModel::setterNameMethod("priceOut5"), "setPriceOut5");
  EXPECT_EQ(BaseModel::setterNameMethod("URL"), "setURL");
  EXPECT_EQ(BaseModel::setterNameMethod(""), "set");
  BaseModel plain;
  EXPECT_FALSE(plain.mapAttributes());
  plain.setModelData(parse(R"({"id":1})"));  // no table: nothing happens
}

TEST(ListModel, TableOfTwentySixPairsEachWithItsSetter) {
  ListModel m;
  auto table = m.mapAttributes();
  ASSERT_TRUE(table);
  EXPECT_EQ(table->size(), 26u);
  std::set<std::string> keys;
  for (const auto& [property, key] : *table) {
    EXPECT_TRUE(m.respondsToSetter(BaseModel::setterNameMethod(property))) << property;
    keys.insert(key);
  }
  EXPECT_EQ(keys.size(), 26u);
  EXPECT_TRUE(keys.count("id"));
  EXPECT_FALSE(keys.count("idNum"));
}

TEST(ListModel, StoresValuesAsTheyComeAndLeavesTheRestAbsent) {
  auto m = BaseModel::initWithContent<ListModel>(
      parse(R"({"id":17,"title":"T","taskType":3,"detailsUrl":"D","status":null,"extra":1})"));
  EXPECT_EQ(m->idNum, base::Value(17));
  EXPECT_EQ(m->title, base::Value("T"));
  EXPECT_EQ(m->taskType, base::Value(3));
  EXPECT_EQ(m->detailsUrl, base::Value("D"));
  ASSERT_TRUE(m->status);  // a JSON null is stored as null, not as absent
  EXPECT_TRUE(m->status->is_null());
  for (const base::Value* v : {&m->payCon, &m->memo, &m->icoImg, &m->summary, &m->packageName, &m->sort, &m->recommend,
                               &m->priceOut1, &m->priceIn5, &m->isSteps, &m->appByte}) {
    EXPECT_FALSE(*v);
  }
  EXPECT_EQ(m->idNumValue(), 17);
  EXPECT_EQ(m->titleText(), "T");

  auto other = BaseModel::initWithContent<ListModel>(parse(R"({"idNum":17,"title":42,"priceOut1":"3","priceOut2":4})"));
  EXPECT_FALSE(other->idNum);
  EXPECT_EQ(other->title, base::Value(42));  // a number title stays a number
  EXPECT_EQ(other->titleText(), "42");
  EXPECT_EQ(other->priceOutSum(), 7);
}

TEST(ListModel, ContentThatIsNotADictionaryFillsNothing) {
  for (const base::Value& content :
       {base::Value(), base::Value(nullptr), base::Value("text"), base::Value(parse(R"([{"id":1}])"))}) {
    auto m = BaseModel::initWithContent<ListModel>(content);
    EXPECT_FALSE(m->idNum);
    EXPECT_FALSE(m->title);
  }
}

TEST(ADModel, FifteenPairsPlusStypeWhichFillsNothing) {
  ADModel probe;
  auto table = probe.mapAttributes();
  ASSERT_TRUE(table);
  EXPECT_EQ(table->size(), 16u);
  EXPECT_EQ(table->back(), (std::pair<std::string, std::string>{"stype", "stype"}));
  EXPECT_FALSE(probe.respondsToSetter("setStype"));
  EXPECT_TRUE(probe.respondsToSetter("setAdvId"));

  auto m = BaseModel::initWithContent<ADModel>(parse(
      R"({"id":9,"stype":2,"advId":5,"img":"http://i/1.png","pageLink":"http://p","title":"Banner","adType":1})"));
  EXPECT_EQ(m->idNum, base::Value(9));
  EXPECT_FALSE(m->advId);  // no key fills it
  EXPECT_EQ(m->imgText(), "http://i/1.png");
  EXPECT_EQ(m->pageLinkText(), "http://p");
  EXPECT_EQ(m->titleText(), "Banner");
  EXPECT_EQ(m->adType, base::Value(1));
  EXPECT_FALSE(m->url);
}

// Each property with a key is filled from that key alone; a record filled again from content
// without it (or from content that is not a dictionary) has it absent again.
template <typename M>
void checkEachPropertyFromItsOwnKey() {
  for (const auto& p : M::properties()) {
    if (p.key == nullptr || p.member == nullptr) continue;
    SCOPED_TRACE(p.name);
    M m;
    m.setModelData(base::Json{{p.key, std::string("v-") + p.name}, {p.name + std::string("-other"), 1}});
    for (const auto& q : M::properties()) {
      if (q.member == nullptr) continue;
      if (q.member == p.member) {
        EXPECT_EQ(m.*q.member, base::Value(std::string("v-") + p.name));
      } else {
        EXPECT_FALSE(m.*q.member) << q.name;
      }
    }
    EXPECT_TRUE(m.respondsToSetter(BaseModel::setterNameMethod(p.name)));
    m.setModelData(base::Json{{"unrelated", 1}});
    EXPECT_FALSE(m.*p.member);
    m.setModelData(base::Json{{p.key, nullptr}});
    ASSERT_TRUE(m.*p.member);
    EXPECT_TRUE((m.*p.member)->is_null());
    m.setModelData(base::Value("not a dictionary"));
    EXPECT_FALSE(m.*p.member);
  }
}

TEST(RecordTables, EachPropertyIsFilledFromItsOwnKeyOnly) {
  checkEachPropertyFromItsOwnKey<ListModel>();
  checkEachPropertyFromItsOwnKey<ADModel>();
}

// A dictionary with every key of the record and, around each, keys that sort just before and
// just after it (a prefix, the key with a suffix, the key with its last letter changed); the
// values are all different.
template <typename M>
base::Json dictionaryWithNeighbours() {
  base::Json content = base::Json::object();
  int n = 0;
  for (const auto& p : M::properties()) {
    if (p.key == nullptr) continue;
    const std::string key = p.key;
    content[key] = "v-" + key;
    content[key + "0"] = ++n;
    content[key.substr(0, key.size() - 1)] = ++n;
    content[key.substr(0, key.size() - 1) + "~"] = ++n;
  }
  content[""] = "first";
  content["~"] = "last";
  return content;
}

// Filling copies from a dictionary that stays, or takes from one that is handed over; either
// way each property gets the value under its own key, or is absent.
template <typename M>
void checkBothFillsMatchTheirKeys(const base::Json& content) {
  M copied;
  copied.setModelData(content);
  base::Json handedOver = content;
  M taken;
  taken.setModelData(std::move(handedOver));
  for (const auto& p : M::properties()) {
    if (p.member == nullptr) continue;
    SCOPED_TRACE(p.name);
    const base::Json* expected = p.key && content.is_object() ? base::findValue(content, p.key) : nullptr;
    const base::Value want = expected ? base::Value(*expected) : std::nullopt;
    EXPECT_EQ(copied.*p.member, want);
    EXPECT_EQ(taken.*p.member, want);
  }
}

TEST(RecordTables, BothFillsReadEachKeyAmongItsNeighbours) {
  for (const base::Json& content : {dictionaryWithNeighbours<ListModel>(), dictionaryWithNeighbours<ADModel>(),
                                    base::Json::object(), base::Json{{"id", 1}}, base::Json{{"zzz", 1}},
                                    base::Json("text"), base::Json::array()}) {
    checkBothFillsMatchTheirKeys<ListModel>(content);
    checkBothFillsMatchTheirKeys<ADModel>(content);
  }
}

TEST(RecordTables, KeyTablesKeepTheirOrder) {
  auto list = ListModel().mapAttributes();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->front(), (std::pair<std::string, std::string>{"title", "title"}));
  EXPECT_EQ((*list)[7], (std::pair<std::string, std::string>{"idNum", "id"}));
  EXPECT_EQ(list->back(), (std::pair<std::string, std::string>{"appByte", "appByte"}));
  auto ad = ADModel().mapAttributes();
  ASSERT_TRUE(ad);
  EXPECT_EQ((*ad)[1], (std::pair<std::string, std::string>{"idNum", "id"}));
}

}  // namespace
