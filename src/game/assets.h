#pragma once

#include <string_view>

namespace vintor {

/// A picture of the image list: its fixed place in the list and the name it is stored under.
/// The stored names are the lookup keys of the list (letter case ignored).
struct Picture {
    int index;
    std::string_view name;
};

/// The image list in its fixed order; the game reaches some entries by name, some by place.
namespace pictures {
inline constexpr Picture background{0, "Fon"};
inline constexpr Picture shot{1, "bullet"};
inline constexpr Picture ball{2, "shar"};
inline constexpr Picture ballHit{3, "sharhit"};
/// The score popups of a 1-, 3- and 5-point hit, in the order of hitGrade.
inline constexpr Picture hitPopup1{4, "result1"};
inline constexpr Picture hitPopup3{5, "result3"};
inline constexpr Picture hitPopup5{6, "result5"};
inline constexpr Picture bonus{7, "life"};
inline constexpr Picture miss{8, "miss"};
/// The little heart beside the lives count.
inline constexpr Picture lives{9, "lifes"};
inline constexpr Picture soundOff{10, "zvukoff"};
inline constexpr Picture soundOn{11, "zvukon"};
/// The red loudspeakers under the pointer.
inline constexpr Picture soundOffHover{12, "zvukselectoff"};
inline constexpr Picture soundOnHover{13, "zvukselecton"};
inline constexpr Picture aboutTitle{14, "about1"};
inline constexpr Picture aboutRules{15, "about2"};
inline constexpr Picture aboutContacts{16, "about3"};
inline constexpr int count = 17;
} // namespace pictures

/// The recordings of the wave list, by the names they are stored under.
namespace sounds {
inline constexpr std::string_view hit = "hit";
inline constexpr std::string_view skip = "skip";
inline constexpr std::string_view miss = "miss";
inline constexpr std::string_view start = "start";
inline constexpr std::string_view titleMusic = "begin";
inline constexpr std::string_view gameOver = "gameover";
inline constexpr std::string_view life = "life";
inline constexpr std::string_view select = "select";
inline constexpr std::string_view levelUp = "levelup";
} // namespace sounds

} // namespace vintor
