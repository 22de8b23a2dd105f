#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "shell/page_policy.hpp"
#include "shell/uri_paths.hpp"

namespace albora {
namespace {

// directive -> its sources
std::map<std::string, std::set<std::string>> directives_of(std::string_view policy) {
  std::map<std::string, std::set<std::string>> out;
  std::stringstream all{std::string(policy)};
  std::string directive;
  while (std::getline(all, directive, ';')) {
    std::stringstream words(directive);
    std::string name, source;
    if (!(words >> name)) continue;
    EXPECT_FALSE(out.count(name)) << name << " given twice (the second is ignored)";
    auto& sources = out[name];
    while (words >> source) sources.insert(source);
  }
  return out;
}

TEST(PagePolicy, NothingRemoteLoads) {
  const auto d = directives_of(kPagePolicy);
  const std::set<std::string> self_only = {"'self'"};
  const std::set<std::string> local = {"'self'", std::string(kFileScheme) + ":", "blob:", "data:"};
  EXPECT_EQ(d.at("default-src"), self_only);
  EXPECT_EQ(d.at("script-src"), self_only) << "no inline, eval or remote script";
  EXPECT_EQ(d.at("style-src"), (std::set<std::string>{"'self'", "'unsafe-inline'"}));
  for (const char* kind : {"img-src", "font-src", "connect-src", "media-src"}) EXPECT_EQ(d.at(kind), local) << kind;
  EXPECT_EQ(d.at("object-src"), std::set<std::string>{"'none'"});
  EXPECT_EQ(d.at("base-uri"), std::set<std::string>{"'none'"});
  for (const auto& [name, sources] : d) {
    for (const auto& source : sources) {
      // A scheme, host or wildcard source would let a remote address in.
      EXPECT_TRUE(source.starts_with("'") || source == "blob:" || source == "data:" ||
                  source == std::string(kFileScheme) + ":")
          << name << " allows " << source;
    }
  }
}

TEST(PagePolicy, OnlyPagesCarryIt) {
  EXPECT_TRUE(carries_page_policy("text/html; charset=utf-8"));
  EXPECT_FALSE(carries_page_policy("text/javascript; charset=utf-8"));
  EXPECT_FALSE(carries_page_policy("image/svg+xml"));
}

}  // namespace
}  // namespace albora
