// Patch lists for the demo's star.exe that the end-to-end tests share.
#pragma once

namespace starcz::test {

// Expected texts that match the demo's star.exe fully, in part and nowhere.
inline constexpr const char* kPartlyMatchingList =
    "4097\r\nV\xEDtejte ve m\xECst\xEC   \r\nWelcome to the town\r\n"
    "5121\r\nNa\x9Al jsi truhlu    \r\nYou found a chest  \r\n"
    "6145\r\nDve\xF8"
    "e jsou zam\xE8"
    "eny.\r\nThe door is LOCKED.\r\n"
    "7169\r\nUlo\x9Eit hru         \r\nSaved game         \r\n"
    "8193\r\nNahr\xE1t hru         \r\nQuitting_now_(Y/N)?\r\n";

}  // namespace starcz::test
