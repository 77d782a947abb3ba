/*
 * Builds the progress line from left to right and returns early when there is no rate to show.
 */
#include "cli/Progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vantrel::cli {

namespace {

// "0:36", "12:05", "1:02:03".
std::string clock(double seconds) {
    // Rounded before it is split into fields, so 59.6 seconds gives "1:00" and not "0:60".
    const auto whole = static_cast<unsigned long long>(std::llround(std::max(0.0, seconds)));
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", whole / 3600, whole / 60 % 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%llu:%02llu", whole / 60, whole % 60);
    return text;
}

}  // namespace

std::string batchProgressText(std::size_t done, std::optional<std::size_t> total, double seconds) {
    std::string text = std::to_string(done);
    if (total) {
        text += '/';
        text += std::to_string(*total);
    }
    text += " done";
    // Past this point both divisions below have a positive divisor.
    if (done == 0 || seconds <= 0) return text;
    const double rate = static_cast<double>(done) / seconds;
    char figure[32];
    std::snprintf(figure, sizeof figure, rate < 10 ? "%.1f" : "%.0f", rate);
    text += ", ";
    text += figure;
    text += "/s";
    // The subtraction is unsigned and would wrap if done exceeded the total. With 12 of 300 done
    // in 1.5 seconds the rate is 8, and 288 / 8 gives "0:36".
    if (total && *total >= done) {
        text += ", ";
        text += clock(static_cast<double>(*total - done) / rate);
        text += " left";
    }
    return text;
}

}  // namespace vantrel::cli
