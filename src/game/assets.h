#pragma once

#include <array>
#include <string_view>

namespace vintor {

/// What the rules need to know of a picture: its place in the image list and its frames.
struct ImageFrames {
    int index = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    int frameCount = 0;
};

/// A picture of the image list: its fixed place in the list, the name it is stored under and
/// the size and number of its frames. The stored names are the lookup keys of the list (letter
/// case ignored). The frame sizes are rules too: sprites collide by them, so a game re-played
/// without any pictures still needs them.
struct Picture {
    int index;
    std::string_view name;
    int frameWidth;
    int frameHeight;
    int frameCount;

    constexpr ImageFrames frames() const { return {index, frameWidth, frameHeight, frameCount}; }
};

/// The image list in its fixed order.
namespace pictures {
inline constexpr Picture background{0, "Fon", 800, 600, 1};
inline constexpr Picture shot{1, "bullet", 7, 7, 1};
inline constexpr Picture ball{2, "shar", 98, 98, 24};
inline constexpr Picture ballHit{3, "sharhit", 98, 98, 11};
/// The score popups of a 1-, 3- and 5-point hit, in the order of hitGrade.
inline constexpr Picture hitPopup1{4, "result1", 98, 98, 1};
inline constexpr Picture hitPopup3{5, "result3", 98, 98, 1};
inline constexpr Picture hitPopup5{6, "result5", 98, 98, 1};
inline constexpr Picture bonus{7, "life", 70, 57, 22};
inline constexpr Picture miss{8, "miss", 98, 98, 1};
/// The little heart beside the lives count.
inline constexpr Picture lives{9, "lifes", 20, 16, 1};
inline constexpr Picture soundOff{10, "zvukoff", 50, 30, 1};
inline constexpr Picture soundOn{11, "zvukon", 50, 30, 1};
/// The red loudspeakers under the pointer.
inline constexpr Picture soundOffHover{12, "zvukselectoff", 50, 30, 1};
inline constexpr Picture soundOnHover{13, "zvukselecton", 50, 30, 1};
inline constexpr Picture aboutTitle{14, "about1", 600, 250, 1};
inline constexpr Picture aboutRules{15, "about2", 600, 250, 1};
inline constexpr Picture aboutContacts{16, "about3", 600, 250, 1};
inline constexpr int count = 17;
/// The whole list, in its order.
inline constexpr std::array<Picture, count> all{
    background,    shot,         ball,       ballHit,    hitPopup1,    hitPopup3,
    hitPopup5,     bonus,        miss,       lives,      soundOff,     soundOn,
    soundOffHover, soundOnHover, aboutTitle, aboutRules, aboutContacts};

} // namespace pictures

} // namespace vintor
