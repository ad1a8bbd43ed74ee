/*
 * Tests FactoryMade and ImageLoad through Tile, a view that only its factory can build and that
 * owns one image view. Tile::load starts an ImageLoad with a weak reference to the tile and a
 * callback that records the load's tag and sets the picture. It can also pass spinner options,
 * which put a spinner inside the image view. The returned call is what a loader would invoke with
 * its answer. The tests check that a later load replaces an earlier one, where the spinner goes
 * and when it is removed, and that answers do nothing after stop() or once the tile is gone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/factory_made.h"
#include "core/image_load.h"
#include "platform/ui/image_view.h"

namespace {

// A cell made only by its factory, with one image view whose loads it counts.
class Tile : public ui::View, public FactoryMade<Tile> {
 public:
  static std::shared_ptr<Tile> make(ui::Rect frame) { return create(frame); }
  Tile(PassKey, ui::Rect frame) : ui::View(frame), image(ui::make<ui::ImageView>(ui::Rect(0, 0, 100, 60))) {
    // PassKey cannot be default-made, so only create() can mint one; the static_assert after the
    // class checks the same from outside.
    static_assert(!std::is_default_constructible_v<PassKey>, "only create() may mint a key");
    addSubview(image);
  }

  // A load into the image view; the answer call the loader would get.
  auto load(const std::string& tag, bool spinner) {
    // The tile arrives as a reference argument rather than a capture, so the callback holds no
    // strong reference to it.
    auto done = [tag](Tile& tile, std::optional<ui::Image> picture) {
      tile.shown.push_back(tag);
      tile.image->setImage(std::move(picture));
    };
    // The spinner is 30x30 and hosted in the 100x60 image view; centred, that gives (35, 15, 30,
    // 30) as the test expects.
    return spinner ? imageLoad.start(weakSelf(), done, *image,
                                     {ui::ActivityIndicatorStyle::White, ui::Size(30, 30), "tileSpinner"})
                   : imageLoad.start(weakSelf(), done);
  }
  std::shared_ptr<Tile> held() { return self(); }

  std::shared_ptr<ui::ImageView> image;
  ImageLoad imageLoad;
  std::vector<std::string> shown;
};
static_assert(!std::is_constructible_v<Tile, ui::Rect>, "no tile without its factory");

// Only direct subviews are searched, which is where the spinner is added.
std::vector<std::shared_ptr<ui::ActivityIndicatorView>> spinners(const ui::View& host) {
  std::vector<std::shared_ptr<ui::ActivityIndicatorView>> out;
  for (const auto& v : host.subviews())
    if (auto s = std::dynamic_pointer_cast<ui::ActivityIndicatorView>(v)) out.push_back(s);
  return out;
}

TEST(FactoryMade, TheFactoryPassesItsArgumentsAndTheObjectHandsItselfOut) {
  auto tile = Tile::make(ui::Rect(1, 2, 3, 4));
  EXPECT_EQ(tile->frame(), ui::Rect(1, 2, 3, 4));
  EXPECT_EQ(tile->held(), tile);
  // held() returned a temporary that is already gone; a count of 1 shows the tile holds no strong
  // reference to itself.
  EXPECT_EQ(tile.use_count(), 1);
  ui::View& asView = *tile;
  // sharedFrom recovers the tile's shared pointer from a plain View reference.
  EXPECT_EQ(sharedFrom(asView), tile);
}

TEST(ImageLoad, TheLatestLoadWinsAndItsSpinnerSpinsUntilTheAnswer) {
  auto tile = Tile::make(ui::Rect(0, 0, 100, 60));
  auto first = tile->load("first", true);
  ASSERT_EQ(spinners(*tile->image).size(), 1u);
  // Starting again replaces the first load and removes its spinner, so only one remains.
  auto second = tile->load("second", true);

  // One spinner, the second load's: centred, sized and named as asked, spinning.
  auto shown = spinners(*tile->image);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->frame(), ui::Rect(35, 15, 30, 30));
  EXPECT_EQ(shown[0]->name(), "tileSpinner");
  EXPECT_TRUE(shown[0]->isAnimating());

  first(ui::Image::named("late"));  // replaced: never reaches the tile, leaves the spinner
  EXPECT_TRUE(tile->shown.empty());
  EXPECT_EQ(spinners(*tile->image).size(), 1u);

  second(ui::Image::named("now"));
  EXPECT_EQ(tile->shown, std::vector<std::string>{"second"});
  EXPECT_EQ(tile->image->image(), ui::Image::named("now"));
  EXPECT_TRUE(spinners(*tile->image).empty());
  // The kept handle shows the spinner was stopped as well as removed from the view.
  EXPECT_FALSE(shown[0]->isAnimating());
}

TEST(ImageLoad, NoAnswerAfterStopOrOnceTheOwnerHasGone) {
  auto tile = Tile::make(ui::Rect(0, 0, 100, 60));
  auto stopped = tile->load("stopped", true);
  tile->imageLoad.stop();
  EXPECT_TRUE(spinners(*tile->image).empty());
  stopped(ui::Image::named("x"));
  EXPECT_TRUE(tile->shown.empty());

  auto orphan = tile->load("orphan", false);
  EXPECT_TRUE(spinners(*tile->image).empty());
  std::weak_ptr<Tile> weak = tile;
  tile.reset();  // nothing else holds it: not the answer call
  EXPECT_TRUE(weak.expired());
  orphan(ui::Image::named("x"));  // does nothing
}

}  // namespace
