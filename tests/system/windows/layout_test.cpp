#include <doctest.h>
#undef MESSAGE  // the message lists have a macro of this name

#include "system/windows/arrangement.h"
#include "system/windows/placement.h"

namespace zor {
namespace {

std::string TextOf(const std::vector<RECT>& rectangles) {
    std::string text;
    for (const RECT& edges : rectangles)
        text += Format("(%ld %ld %ld %ld)", edges.left, edges.top, edges.right, edges.bottom);
    return text;
}

TEST_CASE("system/windows/layout: only a single monitor keeps a window in reach") {
    const auto placed = [](RECT request, bool severalMonitors) {
        return TextOf({PlacedRect(request, {300, 200}, {{800, 600}, {100, 30}, 500, severalMonitors})});
    };
    CHECK(placed({1, 1, 501, 501}, false) == "(0 0 400 300)");
    CHECK(placed({1, 1, 501, 501}, true) == "(1 1 401 301)");
    CHECK(placed({-2000, 0, 500, 500}, false) == "(-700 0 100 300)");
    CHECK(placed({-2000, 0, 500, 500}, true) == "(-1600 0 400 300)");
    CHECK(placed({1500, 1500, 0, 0}, false) == "(700 570 800 600)");
    CHECK(placed({-900, 100, kNoResize, kAboveIcons}, false) == "(-200 60 100 500)");
    CHECK(placed({1500, 100, kNoResize, kNoResize}, true) == "(1200 60 1500 260)");
}

TEST_CASE("system/windows/layout: arrangements") {
    const auto arranged = [](Arrangement arrangement, int count) {
        return TextOf(ArrangedRects(arrangement, count, {{1000, 600}, {4, 4}, 20}));
    };
    CHECK(arranged(Arrangement::Stack, 1) == "(4 0 1000 600)");
    CHECK(arranged(Arrangement::Stack, 3) == "(4 48 952 600)(28 24 976 576)(52 0 1000 552)");
    CHECK(arranged(Arrangement::Columns, 1) == "(0 0 1000 600)");
    CHECK(arranged(Arrangement::Tiles, 2) == "(0 0 1000 300)(0 300 1000 600)");
    CHECK(arranged(Arrangement::Columns, 3) == "(0 0 332 600)(332 0 668 600)(668 0 1000 600)");
    CHECK(arranged(Arrangement::Tiles, 4) == "(0 0 500 300)(500 0 1000 300)(0 300 500 600)(500 300 1000 600)");
    CHECK(arranged(Arrangement::Rows, 4) == "(0 0 1000 150)(0 150 1000 300)(0 300 1000 450)(0 450 1000 600)");
    CHECK(arranged(Arrangement::Columns, 5) ==
          "(0 0 500 300)(0 300 500 600)(500 0 1000 200)(500 200 1000 400)(500 400 1000 600)");
    CHECK(arranged(Arrangement::Rows, 11).starts_with("(0 0 332 200)(0 200 332 400)(0 400 332 600)(332 0 668 150)"));
}

}  // namespace
}  // namespace zor
