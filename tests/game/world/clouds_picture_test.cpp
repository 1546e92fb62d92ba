// The generated cloud picture the sky paints from: the right size, a summer sky's share of
// cloud with clear gaps between heaps, a thicker core only inside the cover, and no seam
// where the tile repeats (the sky wraps it many times over the layer).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>

#include "engine/ui/image.h"
#include "tests/support/test_support.h"

namespace {

TEST(CloudsPicture, SoftCumulusThatTilesWithoutASeam) {
    const std::optional<Image> picture = Image::load(test_res_dir() + "/textures/clouds.png");
    ASSERT_TRUE(picture.has_value());
    const Image& img = *picture;
    ASSERT_EQ(img.get_width(), 512);
    ASSERT_EQ(img.get_height(), 512);
    const int n = img.get_width();
    const auto& px = img.get_data();
    auto red = [&](int x, int y) { return static_cast<int>(px[(static_cast<size_t>(y) * n + x) * 4]); };
    auto green = [&](int x, int y) { return static_cast<int>(px[(static_cast<size_t>(y) * n + x) * 4 + 1]); };

    int clear = 0, cloud = 0, full = 0, core_outside = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const int r = red(x, y);
            if (r == 0) ++clear;
            if (r > 20) ++cloud;
            if (r > 240) ++full;
            if (green(x, y) > r) ++core_outside;
        }
    const double all = static_cast<double>(n) * n;
    EXPECT_GT(cloud / all, 0.2);
    EXPECT_LT(cloud / all, 0.6);
    EXPECT_GT(clear / all, 0.3);
    EXPECT_GT(full, 0);
    EXPECT_EQ(core_outside, 0);

    // Across the wrap the picture changes no more than between any two neighbouring columns.
    auto column_step = [&](int a, int b) {
        double sum = 0.0;
        for (int y = 0; y < n; ++y) sum += std::abs(red(a, y) - red(b, y));
        return sum / n;
    };
    auto row_step = [&](int a, int b) {
        double sum = 0.0;
        for (int x = 0; x < n; ++x) sum += std::abs(red(x, a) - red(x, b));
        return sum / n;
    };
    double inner_columns = 0.0, inner_rows = 0.0;
    for (int i = 0; i + 1 < n; ++i) {
        inner_columns = std::max(inner_columns, column_step(i, i + 1));
        inner_rows = std::max(inner_rows, row_step(i, i + 1));
    }
    EXPECT_LE(column_step(n - 1, 0), inner_columns);
    EXPECT_LE(row_step(n - 1, 0), inner_rows);
    // Far apart columns do differ: the check above is not met by a flat picture.
    EXPECT_GT(column_step(0, n / 2), 4.0 * column_step(n - 1, 0));
}

}  // namespace
