// The three author settings the About box shows and links to.
#pragma once

namespace corvan::author {

inline constexpr char kName[] = "Corvan 项目组";
inline constexpr char kMessengerNumber[] = "800012345";
inline constexpr char kEmail[] = "corvan@example.org";

}  // namespace corvan::author
