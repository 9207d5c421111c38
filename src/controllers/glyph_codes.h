#pragma once
// Code points of the icon glyphs the program names (icon-font code points,
// and private ones for the toolkit's own symbols). Drawn by widgets/icons.h.

namespace veltrix {

namespace glyphs {
inline constexpr char32_t warning = 0xF071;
inline constexpr char32_t ellipsis = 0xF141;
inline constexpr char32_t divisions = 0xF5FD;
inline constexpr char32_t markets = 0xF276;
inline constexpr char32_t builders = 0xE4DA;
inline constexpr char32_t communities = 0xF5A0;
inline constexpr char32_t lots = 0xE3AF;
inline constexpr char32_t lotImport = 0xF56F;
inline constexpr char32_t tasks = 0xF0AE;
inline constexpr char32_t user = 0xF007;
inline constexpr char32_t teams = 0xF500;
inline constexpr char32_t crawlers = 0xF717;
// Symbols of the toolkit's own icon set, outside the icon font's range.
inline constexpr char32_t edit = 0x100001;
inline constexpr char32_t menu = 0x100002;
inline constexpr char32_t menuOpen = 0x100003;
inline constexpr char32_t back = 0x100004;
inline constexpr char32_t forward = 0x100005;
inline constexpr char32_t dashboard = 0x100006;
inline constexpr char32_t settings = 0x100007;
inline constexpr char32_t signOut = 0x100008;
inline constexpr char32_t lightMode = 0x100009;
inline constexpr char32_t search = 0x10000A;
inline constexpr char32_t close = 0x10000B;
inline constexpr char32_t email = 0x10000C;
inline constexpr char32_t person = 0x10000D;
inline constexpr char32_t key = 0x10000E;
inline constexpr char32_t check = 0x10000F;
inline constexpr char32_t signIn = 0x100010;
// Report downloads and dashboard tiles.
inline constexpr char32_t folder = 0xF07B;
inline constexpr char32_t download = 0xF019;
inline constexpr char32_t calendar = 0xF133;
inline constexpr char32_t error = 0xF06A;
inline constexpr char32_t plus = 0xF067;
inline constexpr char32_t chevronRight = 0xF054;
// An expand control: more below when closed, less when open.
inline constexpr char32_t chevronDown = 0xF078;
inline constexpr char32_t chevronUp = 0xF077;
inline constexpr char32_t trash = 0xF1F8;
// The settings rail: the lot-grid columns and deleting one's account.
inline constexpr char32_t tableColumns = 0xF0DB;
inline constexpr char32_t ban = 0xF05E;
// A community's aliases.
inline constexpr char32_t at = 0xF1FA;
// The task filter button.
inline constexpr char32_t filter = 0xF0B0;
// The lot page: a missing lot, an open task, the notes button.
inline constexpr char32_t circleQuestion = 0xF059;
inline constexpr char32_t clock = 0xF017;
inline constexpr char32_t message = 0xF27A;
// Solid magnifying glass and the letter X of the icon font.
inline constexpr char32_t magnifier = 0xF002;
inline constexpr char32_t letterX = 0x0058;
}  // namespace glyphs

}  // namespace veltrix
