#pragma once

// Texts the conversion program shows, as the dialogue tests expect them on screen.
namespace orvane::testing {

inline constexpr char kInputPrompt[] = " Enter FFTab's file name  _ _ _ .txt? ";
inline constexpr char kPressToContinue[] = " Press any key to continue!";
inline constexpr char kPleaseClose[] = " Please close the program window ...";
inline constexpr char kNotFound[] = " The FF Table file has not been found!";
inline constexpr char kResolution[] = " The FF Table must be of 1 deg. resolution but is not!";
inline constexpr char kFormat1[] = " The FF Table file is not in accordance with the right format";
inline constexpr char kFormat2[] = " (number of lines and/or content of lines).";
inline constexpr char kRefusedName[] = " No  <  >  ?  *  \"  <ESC>  in the file name!";

}  // namespace orvane::testing
