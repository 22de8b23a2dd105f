#include <gtest/gtest.h>

#include "shell/command.hpp"
#include "shell/drop_event.hpp"

namespace albora {
namespace {

// The JSON between "detail: " and the closing "}));".
Json detail_of(const std::string& script) {
  const std::string prefix = "window.dispatchEvent(new CustomEvent('albora:drag-drop', {detail: ";
  EXPECT_EQ(script.rfind(prefix, 0), 0u);
  EXPECT_TRUE(script.ends_with("}));"));
  return Json::parse(script.substr(prefix.size(), script.size() - prefix.size() - 4));
}

TEST(DropEvent, CarriesPathsAsDataAndPositionInPhysicalPixels) {
  const std::vector<std::string> paths = {"/home/ana/Été/a.jpg", "/tmp/quote'\");alert(1);//.png", "/tmp/\xE9.jpg"};
  const Json detail = detail_of(drop_event_script(paths, 300, 150.5));
  EXPECT_EQ(detail["type"], "drop");
  // the name that is not UTF-8 is left out; the others arrive exactly
  EXPECT_EQ(detail["paths"], Json::array({paths[0], paths[1]}));
  EXPECT_EQ(detail["position"], Json({{"x", 300.0}, {"y", 150.5}}));
}

// --- When a drop is reported ---

const std::vector<std::string> kPhotos = {"/home/ana/a.jpg", "/home/ana/b.jpg"};
const std::vector<std::string> kOther = {"/home/ana/never-dropped.jpg"};

void expect_report(const std::optional<DropReport>& r, const std::vector<std::string>& paths, double x, double y) {
  ASSERT_TRUE(r) << "no report";
  EXPECT_EQ(r->paths, paths);
  EXPECT_EQ(r->x, x);
  EXPECT_EQ(r->y, y);
}

TEST(DropTracker, ADropWithoutAddressesLeavesNoPhantomForTheNextDrag) {
  DropTracker t;
  // Drag 1 carries no file addresses (text from another program) and is dropped.
  EXPECT_FALSE(t.data_received(1, {}));
  t.left(1);  // GTK's leave just before the drop
  EXPECT_FALSE(t.dropped(1, 10, 20));
  t.leave_settled();
  EXPECT_FALSE(t.data_received(1, {}));
  // Drag 2 carries files and merely passes over the window: it was never dropped.
  EXPECT_FALSE(t.data_received(2, kOther)) << "reported as a drop at the old position";
  t.left(2);
  t.leave_settled();
  EXPECT_FALSE(t.data_received(2, kOther));
}

TEST(DropTracker, OnlyTheSameDragsDataCompletesAWaitingDrop) {
  const std::vector<std::string> none;
  DropTracker t;
  EXPECT_FALSE(t.dropped(1, 5, 6));         // the drop came before the addresses
  EXPECT_FALSE(t.data_received(1, none));   // another target's data, without addresses
  expect_report(t.data_received(1, kPhotos), kPhotos, 5, 6);
  EXPECT_FALSE(t.data_received(1, kPhotos)) << "reported twice";

  // A waiting drop is not completed by another drag, nor after its drag ended.
  EXPECT_FALSE(t.dropped(2, 1, 1));
  EXPECT_FALSE(t.data_received(3, kOther));
  EXPECT_FALSE(t.dropped(4, 1, 1));
  t.ended(4);
  EXPECT_FALSE(t.data_received(4, kOther));
}

TEST(DropTracker, AddressesSeenWhileMovingAreReportedAtTheDrop) {
  DropTracker t;
  EXPECT_FALSE(t.data_received(7, kPhotos));
  t.left(7);  // the leave that comes with the drop
  expect_report(t.dropped(7, 300, 150.5), kPhotos, 300, 150.5);
  t.leave_settled();
  EXPECT_FALSE(t.dropped(7, 1, 1));
}

TEST(DropTracker, ADragThatLeftForGoodIsForgotten) {
  DropTracker t;
  EXPECT_FALSE(t.data_received(1, kPhotos));
  t.left(1);
  t.leave_settled();
  // Back over the window and dropped: the addresses must come again, from this drag.
  EXPECT_FALSE(t.dropped(1, 2, 3));
  expect_report(t.data_received(1, kPhotos), kPhotos, 2, 3);

  // A drag that ends without a drop reports nothing.
  EXPECT_FALSE(t.data_received(2, kOther));
  t.ended(2);
  EXPECT_FALSE(t.dropped(3, 0, 0));
  EXPECT_FALSE(t.data_received(3, {}));
}

}  // namespace
}  // namespace albora
