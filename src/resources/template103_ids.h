#pragma once
// Control numbers of the remote panel's template that its logic needs to know.

#include <array>

namespace tavro::template103 {

inline constexpr int kDisplay = 1004;
inline constexpr int kDial = 1003;
inline constexpr int kFollowOutside = 1005;
inline constexpr int kLogSsb = 1024;
inline constexpr int kWheel = 1255;
inline constexpr int kClickPad = 1015;
inline constexpr int kClickPadHeading = 1263;
inline constexpr int kApplyButton = 1006;
// The click pad's frame: top, bottom, left, right.
inline constexpr int kFrameTop = 1022, kFrameBottom = 1023, kFrameLeft = 1020, kFrameRight = 1021;

// Step table rows 1..5.
inline constexpr std::array<int, 5> kAngleEdits = {1007, 1008, 1009, 1010, 1026};
inline constexpr std::array<int, 5> kIntervalEdits = {1011, 1012, 1013, 1014, 1027};
// Toggle boxes per column (Dial, Down/Up, Wheel, Scan) and row.
inline constexpr std::array<std::array<int, 5>, 4> kStepBoxes = {{
    {1016, 1017, 1018, 1019, 1025},
    {1028, 1029, 1030, 1031, 1032},
    {1033, 1034, 1035, 1036, 1037},
    {1038, 1039, 1040, 1041, 1042},
}};

// Mode buttons, positions 0..7.
inline constexpr std::array<int, 8> kModeButtons = {1234, 1235, 1236, 1237, 1238, 1239, 1240, 1241};
// Memory buttons and their scan check boxes, slots 0..9.
inline constexpr std::array<int, 10> kMemoryButtons = {1213, 1214, 1215, 1216, 1217,
                                                       1218, 1219, 1220, 1221, 1222};
inline constexpr std::array<int, 10> kMemoryChecks = {1225, 1226, 1227, 1171, 1228,
                                                      1229, 1174, 1175, 1176, 1177};
inline constexpr int kMemoryAll = 1178;
inline constexpr int kScanStart = 1223;
inline constexpr int kScanPause = 1252;
inline constexpr int kScanContinue = 1224;
inline constexpr int kBandWaitOn = 1254;
inline constexpr int kBandWaitSeconds = 1253;
inline constexpr int kSpot = 1230;

}  // namespace tavro::template103
