#include "platform/cp437.h"

namespace platform {
namespace {

// Indexed by code. Code 0 is a blank rather than U+0000 so that an untouched
// cell never sends a NUL to the terminal; 255 is the PC's no-break space.
// clang-format off
constexpr const char* kGlyphs[256] = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
    " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?",
    "@", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",
    "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~", "⌂",
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00A0",
};

// One look-alike per code, 16 to a line, in the same order as kGlyphs.
constexpr char kLookAlikes[] =
    " ooooo*o*o*ofdd*"    // 00-0F
    "><|!PS-|^v><L-^v"    // 10-1F
    " !\"#$%&'()*+,-./"   // 20-2F
    "0123456789:;<=>?"    // 30-3F
    "@ABCDEFGHIJKLMNO"    // 40-4F
    "PQRSTUVWXYZ[\\]^_"   // 50-5F
    "`abcdefghijklmno"    // 60-6F
    "pqrstuvwxyz{|}~^"    // 70-7F
    "CueaaaaceeeiiiAA"    // 80-8F
    "EaAooouuyOUcLYPf"    // 90-9F
    "aiounNao?--24!<>"    // A0-AF
    "###|++++++|+++++"    // B0-BF
    "++++-++++++++=++"    // C0-CF
    "+++++++++++#####"    // D0-DF
    "abGpSsutPOOd8pen"    // E0-EF
    "=+><||/=o..vn2# ";   // F0-FF
// clang-format on
static_assert(sizeof(kLookAlikes) == 256 + 1, "one look-alike for every code");

}  // namespace

const char* Cp437Glyph(std::uint8_t code) { return kGlyphs[code]; }

char Cp437LookAlike(std::uint8_t code) { return kLookAlikes[code]; }

}  // namespace platform
