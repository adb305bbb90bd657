// Saving the picture, or the ink alone, as a PNG file in the user's pictures folder.
#include <cstdio>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "core/form.h"

namespace {

// Names tried for one save: the time's own, then with -2, -3 ... appended.
constexpr int kNamesTried = 1000;

bool Absolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The value of XDG_PICTURES_DIR in a user-dirs.dirs file: a line XDG_PICTURES_DIR="..."
// holding "$HOME/..." or an absolute path, with backslash escapes. Nothing when the file
// names none (or something else: a relative path).
std::optional<std::string> PicturesInUserDirs(const std::string& text, const std::string& home) {
  std::istringstream lines(text);
  std::string line;
  std::optional<std::string> found;
  while (std::getline(lines, line)) {
    const std::size_t start = line.find_first_not_of(" \t");
    const std::string key = "XDG_PICTURES_DIR=\"";
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    std::string value;
    bool closed = false;
    for (std::size_t i = start + key.size(); i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        value += line[++i];
      } else if (line[i] == '"') {
        closed = true;
        break;
      } else {
        value += line[i];
      }
    }
    if (!closed) continue;
    if (value == "$HOME" || value.rfind("$HOME/", 0) == 0)
      found = home + value.substr(5);
    else if (Absolute(value))
      found = value;
  }
  return found;
}

std::string PictureName(const TLocalTime& t, int n) {
  char name[64];
  std::snprintf(name, sizeof name, "Lumiscribe-%04d-%02d-%02d-%02d%02d%02d", t.Year, t.Month, t.Day, t.Hour,
                t.Minute, t.Second);
  std::string out = name;
  if (n > 1) out.append("-").append(std::to_string(n));
  return out.append(".png");
}

}  // namespace

// As the user-dirs convention reads it: the environment first, then the user's
// user-dirs.dirs, then ~/Pictures if it exists, else the home folder itself.
std::string TForm1::PicturesFolder() {
  const std::string home = WithoutTrailingSlash(desktop_.HomeFolder());
  if (const std::string env = desktop_.GetEnv("XDG_PICTURES_DIR"); Absolute(env)) return WithoutTrailingSlash(env);
  std::string config = desktop_.GetEnv("XDG_CONFIG_HOME");
  if (!Absolute(config)) config = home + "/.config";
  if (const auto text = desktop_.ReadTextFile(WithoutTrailingSlash(config) + "/user-dirs.dirs"))
    if (const auto folder = PicturesInUserDirs(*text, home)) return WithoutTrailingSlash(*folder);
  if (desktop_.FolderExists(home + "/Pictures")) return home + "/Pictures";
  return home;
}

void TForm1::SavePicture(bool inkOnly) {
  // A held eraser's frame on the display is no part of the picture: then the background
  // with the ink over it, as the display shows it after the release. In browse mode the
  // display's background is KeyColor, where the live desktop shows through: the picture is
  // that desktop, read now, with the ink over it.
  const bool frameShown = LBtnDwn && strokeFrameShown;
  const bool overLiveDesktop = !inkOnly && IsBrowseMode();
  TBitmap composed;
  if (overLiveDesktop) {
    TBitmap desk;
    desk.SetSize(bmPen->Width(), bmPen->Height());
    CaptureBeneathWindow(desk);
    composed.SetSize(bmPen->Width(), bmPen->Height());
    composed.Canvas().DrawLayers(0, 0, desk, *bmPen);
  } else if (!inkOnly && frameShown) {
    composed.SetSize(bmBG->Width(), bmBG->Height());
    composed.Canvas().DrawLayers(0, 0, *bmBG, *bmPen);
  }
  const TBitmap& picture = inkOnly ? *bmPen : (frameShown || overLiveDesktop) ? composed : Image1.Picture();
  const std::string folder = PicturesFolder();
  const TLocalTime now = desktop_.LocalTime();
  try {
    for (int n = 1; n <= kNamesTried; ++n) {
      const std::string path = (folder == "/" ? "" : folder) + "/" + PictureName(now, n);
      if (!desktop_.WritePng(picture, inkOnly, path)) continue;  // taken: the next name
      desktop_.Notify("Lumiscribe", "画像を保存しました: " + path);
      return;
    }
    throw SaveError("every name for this second is taken");
  } catch (const SaveError& e) {
    throw std::runtime_error("画像を " + folder + " に保存できません: " + e.what());
  }
}
