#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tools {

// Word lists of the demo load: Brazilian pharmacy trade, with accents, apostrophes and quotes
// on purpose, so that every text path of the import meets them.
struct DemoNames
{
    static const std::vector<std::string_view>& drugs();
    static const std::vector<std::string_view>& strengths();
    static const std::vector<std::string_view>& presentations();
    static const std::vector<std::string_view>& makers();
    static const std::vector<std::string_view>& pharmacyKinds();
    static const std::vector<std::string_view>& pharmacyNames();
    static const std::vector<std::string_view>& streets();
    static const std::vector<std::string_view>& districts();
    // City and state pairs.
    static const std::vector<std::pair<std::string_view, std::string_view>>& cities();
    static const std::vector<std::string_view>& groups();
};

} // namespace tools
