// The SDL backend, headless: what it draws (read back from its PNG), image variants and font
// resolution, and the mapping of SDL input to touches and keys.
#include "platform/sdl/sdl_backend.hpp"
#include "platform/sdl/sdl_images.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "demo_scene.hpp"

using namespace platform;
using platform::sdl::Backend_Options;
using platform::sdl::Sdl_Backend;

namespace {

struct Recording_Console : Console {
  std::vector<std::string> lines;
  void line(const std::string& text) override { lines.push_back(text); }
};

std::string fixture_dir() {
  static const platform_test::Fixture_Folder folder("platform_sdl_test_");
  static const std::string dir = [] {
    const std::string s = folder.path();
    EXPECT_FALSE(s.empty()) << "no temporary folder for the fixture images";
    EXPECT_TRUE(platform_test::write_fixture_images(s));
    // Quad: plain red, @2x blue, @4x green.
    EXPECT_TRUE(platform_test::write_two_colour_png(s + "/Images/Quad.png", 8, 8, 0xFF0000, 0xFF0000));
    EXPECT_TRUE(platform_test::write_two_colour_png(s + "/Images/Quad@2x.png", 16, 16, 0x0000FF, 0x0000FF));
    EXPECT_TRUE(platform_test::write_two_colour_png(s + "/Images/Quad@4x.png", 32, 32, 0x00FF00, 0x00FF00));
    return s;
  }();
  return dir;
}

std::unique_ptr<Sdl_Backend> make_backend(int w, int h, Console* console = nullptr) {
  Backend_Options o;
  o.screen_width = w;
  o.screen_height = h;
  o.headless = true;
  o.resources_dir = fixture_dir();
  o.console = console;
  std::string error;
  auto b = Sdl_Backend::create(o, &error);
  EXPECT_TRUE(b) << error;
  return b;
}

struct Rgb {
  int r, g, b;
};

// A PNG read back into memory.
class Png {
 public:
  explicit Png(const std::string& path) {
    if (SDL_Surface* raw = IMG_Load(path.c_str())) {
      s_ = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(raw);
    }
  }
  ~Png() {
    if (s_) SDL_FreeSurface(s_);
  }
  bool ok() const { return s_ != nullptr; }
  int width() const { return s_->w; }
  int height() const { return s_->h; }
  Rgb at(int x, int y) const {
    const Uint32 v = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s_->pixels) + y * s_->pitch)[x];
    return {int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)};
  }
  // Pixels darker than mid grey in a box.
  int dark_pixels(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += at(x, y).g < 128;
    return n;
  }

 private:
  SDL_Surface* s_ = nullptr;
};

void expect_colour(const Png& png, int x, int y, Rgb want, int tolerance, const char* what) {
  const Rgb got = png.at(x, y);
  EXPECT_NEAR(got.r, want.r, tolerance) << what << " at " << x << "," << y;
  EXPECT_NEAR(got.g, want.g, tolerance) << what << " at " << x << "," << y;
  EXPECT_NEAR(got.b, want.b, tolerance) << what << " at " << x << "," << y;
}

const Node* find(const Group& g, const std::string& name) {
  for (const auto& c : g.children()) {
    if (c->name == name) return c.get();
  }
  return nullptr;
}

}  // namespace

TEST(Sdl_Screenshot, DrawsGradientsOutlinesRoundCornersImageVariantsAndSpanishText) {
  Recording_Console console;
  auto backend = make_backend(640, 960, &console);
  ASSERT_TRUE(backend);
  Stage stage(backend->geometry(), backend->metrics());
  platform_test::build_demo_scene(stage);
  const std::string path = fixture_dir() + "/demo.png";
  ASSERT_TRUE(backend->write_png(stage, path));
  Png png(path);
  ASSERT_TRUE(png.ok());
  ASSERT_EQ(png.width(), 640);
  ASSERT_EQ(png.height(), 960);

  // The card: 120×100 units at (20, 20), red to blue, a 4-unit black outline, radius 20; at 2 px
  // per unit its outline runs from device y 40 to 48.
  expect_colour(png, 160, 140, {127, 0, 127}, 4, "gradient halfway");
  expect_colour(png, 160, 52, {240, 0, 15}, 4, "gradient near the top");
  expect_colour(png, 160, 44, {0, 0, 0}, 0, "outline");
  expect_colour(png, 41, 41, {255, 255, 255}, 0, "outside the round corner");
  expect_colour(png, 39, 140, {255, 255, 255}, 0, "left of a straight edge");
  expect_colour(png, 40, 140, {0, 0, 0}, 0, "on the straight edge");
  // The corner's arc is anti-aliased: pixels on it are between white and black.
  int blended = 0;
  for (int i = 40; i < 60; ++i) {
    const Rgb c = png.at(i, i);
    blended += c.r > 30 && c.r < 225;
  }
  EXPECT_GE(blended, 1);
  // The ring: outline only, 2 units, dark grey; its inside shows the white backdrop.
  expect_colour(png, 540, 100, {255, 255, 255}, 0, "inside the ring");
  expect_colour(png, 540, 42, {51, 51, 51}, 2, "the ring's outline");
  // Images: the @2x variant (blue) of Probe.png; the sprite piece from the @2x sheet (yellow).
  expect_colour(png, 440, 220, {0, 0, 255}, 0, "image variant");
  expect_colour(png, 540, 220, {255, 255, 0}, 0, "sprite-sheet piece");
  // The pill (translucent green) over white.
  expect_colour(png, 320, 250, {128, 204, 128}, 2, "translucent fill");

  // Text: "°" is a small ring high in its line, "ñ" carries its tilde above an "n".
  auto& metrics = backend->metrics();
  const float lh = metrics.line_height("", 40);
  const int line_px = static_cast<int>(lh * 2);
  const int top = 780;  // content y 390
  EXPECT_GT(png.dark_pixels(40, top, 100, top + line_px / 2), 50);
  EXPECT_EQ(png.dark_pixels(40, top + line_px / 2, 100, top + line_px), 0);
  const int cap = top + line_px / 4;  // above the x-height
  EXPECT_EQ(png.dark_pixels(160, top, 220, cap), 0);  // "n"
  EXPECT_GT(png.dark_pixels(280, top, 340, cap), 20);  // "ñ"
  EXPECT_NEAR(metrics.text_width("", 40, "ñ"), metrics.text_width("", 40, "n"), 0.01);
  // The Spanish line is drawn: dark pixels along its first line.
  EXPECT_GT(png.dark_pixels(40, 320, 600, 360), 500);

  // The theme font is the condensed one, narrower than the bold system font.
  EXPECT_LT(metrics.text_width("DINAlternate-Bold", 20, "Conductor Ampacity"),
            0.9f * metrics.text_width("", 20, "Conductor Ampacity"));
  // The caption too wide for its box ends in dots and fits.
  const auto* cut = dynamic_cast<const Text*>(find(stage.root(), "cut"));
  ASSERT_NE(cut, nullptr);
  const auto lines = layout_text(metrics, *cut);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text.substr(lines[0].text.size() - 3), "...");
  EXPECT_LE(lines[0].width, 150);
  EXPECT_TRUE(console.lines.empty());
  EXPECT_NE(find(stage.root(), "degree"), nullptr);
}

TEST(Sdl_Screenshot, MissingFontsAndImagesAreReportedOnceAndNeverCrash) {
  Recording_Console console;
  auto backend = make_backend(320, 480, &console);
  ASSERT_TRUE(backend);
  Stage stage(backend->geometry(), backend->metrics());
  auto& t = stage.root().add<Text>("hola", Text_Style{"No-Such-Font", 20});
  t.position = {10, 10};
  stage.root().add<Image>("Images/Nothing.png", 20, 20);
  backend->render(stage);
  backend->render(stage);
  // One line each (the frame looks for its images before it lays out its texts).
  ASSERT_EQ(console.lines.size(), 2u);
  const auto said = [&](const std::string& what) {
    return std::count_if(console.lines.begin(), console.lines.end(),
                         [&](const std::string& line) { return line.find(what) != std::string::npos; });
  };
  EXPECT_EQ(said("No-Such-Font"), 1);
  EXPECT_EQ(said("Images/Nothing.png"), 1);
  // The text fell back to the system font and was drawn.
  int dark = 0;
  for (int y = 10; y < 40; ++y)
    for (int x = 10; x < 80; ++x) dark += (backend->frame_pixel(x, y) >> 24) < 128;
  EXPECT_GT(dark, 0);
}

// A PNG of a hundred bytes that declares 16384 × 16384 pixels cost a gigabyte when it was
// drawn. An image whose header declares more than the largest the app draws (4096 on a side)
// is refused with a console line, before memory is taken for its pixels.
TEST(Sdl_Screenshot, ImagesDeclaringMoreThanTheLargestSizeAreRefused) {
  auto crc32 = [](const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
      crc ^= c;
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
  };
  auto be32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  auto chunk = [&](const std::string& type, const std::string& data) {
    return be32(static_cast<std::uint32_t>(data.size())) + type + data + be32(crc32(type + data));
  };
  auto tiny_png = [&](std::uint32_t w, std::uint32_t h) {
    const std::string header = be32(w) + be32(h) + std::string("\x08\x06\x00\x00\x00", 5);
    const std::string deflated("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9);  // one zero byte
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", deflated) + chunk("IEND", "");
  };
  struct Case {
    std::uint32_t Width, Height;
  };
  const Case cases[] = {{16384, 16384}, {4097, 1}, {1, 4097}, {65535, 65535}};
  const std::string folder = fixture_dir() + "/Images";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height));
    const std::string name = "Huge_" + std::to_string(c.Width) + "x" + std::to_string(c.Height) + ".png";
    { std::ofstream(folder + "/" + name, std::ios::binary) << tiny_png(c.Width, c.Height); }
    Recording_Console console;
    auto backend = make_backend(320, 480, &console);
    ASSERT_TRUE(backend);
    Stage stage(backend->geometry(), backend->metrics());
    stage.root().add<Image>("Images/" + name, 20, 20);
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    backend->render(stage);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 200 * 1024) << "kilobytes taken by the drawing";
    ASSERT_FALSE(console.lines.empty());
    EXPECT_NE(console.lines[0].find("past the largest of 4096 x 4096"), std::string::npos) << console.lines[0];
    EXPECT_NE(console.lines[0].find(name), std::string::npos) << console.lines[0];
    std::filesystem::remove(folder + "/" + name);
  }
}

struct Variant_Case {
  int w, h;
  Uint32 rgba;  // colour of Images/Quad.png as drawn
};

// The decoder's parts of an image are its whole decoding's pixels, bit for bit, at every edge
// and corner, whether the file is the app's own RGBA art (read row by row, never whole) or any
// other PNG (decoded whole and cut); a part outside the image is refused.
TEST(Sdl_Images, PartsAreTheWholeImagesPixels) {
  const std::string dir = fixture_dir();
  // Translucent pixels, runs of transparent ones and a different colour in each pixel.
  const auto pattern = [](int x, int y) -> Uint32 {
    if ((x / 5 + y / 3) % 4 == 0) return 0;
    const Uint32 a = (x * 7 + y * 3) % 5 == 0 ? 0x60u : 0xFFu;
    return (a << 24) | ((static_cast<Uint32>(x) * 2654435761u + static_cast<Uint32>(y) * 40503u) & 0x00FFFFFFu);
  };
  struct File {
    const char* name;
    Uint32 format;  // ARGB8888 is the plain RGBA art; RGB24 takes the general path
  };
  const std::vector<raster::Irect> parts = {{0, 0, 7, 5}, {30, 0, 10, 9}, {12, 11, 16, 8}, {0, 20, 40, 4}, {39, 23, 1, 1}, {13, 3, 5, 9}};
  for (const File& f : {File{"Parts_Rgba.png", SDL_PIXELFORMAT_ARGB8888}, File{"Parts_Rgb.png", SDL_PIXELFORMAT_RGB24}}) {
    const std::string path = dir + "/Images/" + f.name;
    {
      SDL_Surface* argb = SDL_CreateRGBSurfaceWithFormat(0, 40, 24, 32, SDL_PIXELFORMAT_ARGB8888);
      ASSERT_NE(argb, nullptr);
      for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) static_cast<Uint32*>(argb->pixels)[y * argb->pitch / 4 + x] = pattern(x, y);
      SDL_Surface* saved = SDL_ConvertSurfaceFormat(argb, f.format, 0);
      ASSERT_NE(saved, nullptr);
      ASSERT_EQ(IMG_SavePNG(saved, path.c_str()), 0);
      SDL_FreeSurface(saved);
      SDL_FreeSurface(argb);
    }
    sdl::Sdl_Image_Decoder decoder;
    std::string error;
    const raster::Pixmap whole = decoder.decode(path, error);
    ASSERT_TRUE(whole) << f.name << ": " << error;
    const std::vector<raster::Pixmap> got = decoder.decode_parts(path, parts, error);
    ASSERT_EQ(got.size(), parts.size()) << f.name << ": " << error;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const raster::Irect& r = parts[i];
      ASSERT_EQ(got[i].width(), r.w);
      ASSERT_EQ(got[i].height(), r.h);
      for (int y = 0; y < r.h; ++y) {
        EXPECT_EQ(std::memcmp(got[i].row(y), whole.row(r.y + y) + r.x, static_cast<std::size_t>(r.w) * 4), 0)
            << f.name << ": part " << i << ", row " << y;
      }
    }
    error.clear();
    EXPECT_TRUE(decoder.decode_parts(path, {{35, 20, 6, 4}}, error).empty()) << f.name;
    EXPECT_FALSE(error.empty()) << f.name;
  }
}


class Sdl_Variants : public testing::TestWithParam<Variant_Case> {};

TEST_P(Sdl_Variants, LoadsTheVariantForTheScreensDensity) {
  const auto& c = GetParam();
  auto backend = make_backend(c.w, c.h);
  ASSERT_TRUE(backend);
  Stage stage(backend->geometry(), backend->metrics());
  auto& img = stage.root().add<Image>("Images/Quad.png", 40, 40);
  img.position = {100, 100};
  backend->render(stage);
  const Point p = backend->geometry().to_device({120, 120});
  EXPECT_EQ(backend->frame_pixel(static_cast<int>(p.x), static_cast<int>(p.y)), c.rgba);
}

INSTANTIATE_TEST_SUITE_P(Densities, Sdl_Variants,
                         testing::Values(Variant_Case{320, 480, 0xFF0000FF},     // 1: plain
                                         Variant_Case{480, 720, 0x0000FFFF},     // 1.5: @2x
                                         Variant_Case{640, 960, 0x0000FFFF},     // 2: @2x
                                         Variant_Case{1080, 1920, 0x00FF00FF},   // 3.375: @4x
                                         Variant_Case{1536, 2048, 0x00FF00FF}));  // 4.27: @4x

struct Strip_Case {
  int w, h;
  int strip_x, strip_y;    // a device pixel in a letterbox strip
  int origin_x, origin_y;  // device pixel of content (0, 0)
};

class Sdl_Letterbox : public testing::TestWithParam<Strip_Case> {};

TEST_P(Sdl_Letterbox, StripsArePartOfTheVisibleAreaAndContentIsCentred) {
  const auto& c = GetParam();
  auto backend = make_backend(c.w, c.h);
  ASSERT_TRUE(backend);
  Stage stage(backend->geometry(), backend->metrics());
  // Nothing drawn yet: the strip is black; then a backdrop over the visible area covers it.
  backend->render(stage);
  EXPECT_EQ(backend->frame_pixel(c.strip_x, c.strip_y), 0x000000FFu);
  auto& backdrop = stage.root().add<Rect>(stage.visible().w, stage.visible().h);
  backdrop.position = {stage.visible().x, stage.visible().y};
  auto& marker = stage.root().add<Rect>(10, 10);
  marker.fill = Fill::solid({1, 0, 0, 1});
  backend->render(stage);
  EXPECT_EQ(backend->frame_pixel(c.strip_x, c.strip_y), 0xFFFFFFFFu);
  EXPECT_EQ(backend->frame_pixel(c.w - 1, c.h - 1), 0xFFFFFFFFu);
  EXPECT_EQ(backend->frame_pixel(c.origin_x + 2, c.origin_y + 2), 0xFF0000FFu);
  if (c.origin_x > 2) {
    EXPECT_EQ(backend->frame_pixel(c.origin_x - 2, c.origin_y + 2), 0xFFFFFFFFu);
  }
  if (c.origin_y > 2) {
    EXPECT_EQ(backend->frame_pixel(c.origin_x + 2, c.origin_y - 2), 0xFFFFFFFFu);
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, Sdl_Letterbox,
                         testing::Values(Strip_Case{640, 960, 320, 480, 0, 0},
                                         Strip_Case{1080, 1920, 540, 20, 0, 150},
                                         Strip_Case{1536, 2048, 20, 1024, 85, 0}));

namespace {

void push_mouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = 0;
  } else {
    e.button.x = x;
    e.button.y = y;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = 0;
  }
  SDL_PushEvent(&e);
}

void push_key(Uint32 type, SDL_Keycode key, int repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  e.key.repeat = static_cast<Uint8>(repeat);
  SDL_PushEvent(&e);
}

void push_finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  SDL_PushEvent(&e);
}

}  // namespace

TEST(Sdl_Input, MouseFingersAndKeysReachTheStageInContentUnits) {
  auto backend = make_backend(1080, 1920);  // 3.375 px per unit, content from device y 150
  ASSERT_TRUE(backend);
  Stage stage(backend->geometry(), backend->metrics());
  auto& pad = stage.root().add<Rect>(320, 480);
  std::vector<Touch_Event> touches;
  pad.on_touch = [&](Node&, const Touch_Event& e) { return touches.push_back(e), true; };
  std::vector<std::string> keys;
  stage.add_key_listener([&](const Key_Event& e) {
    keys.push_back(e.name + (e.phase == Key_Phase::down ? " down" : " up"));
    return true;
  });

  push_mouse(SDL_MOUSEMOTION, 10, 10);  // no button: no touch
  push_mouse(SDL_MOUSEBUTTONDOWN, 540, 960);
  push_mouse(SDL_MOUSEMOTION, 540 + 27, 960 + 54);
  push_mouse(SDL_MOUSEBUTTONUP, 540 + 27, 960 + 54);
  push_finger(SDL_FINGERDOWN, 77, 0.25f, 0.5f);
  push_finger(SDL_FINGERUP, 77, 0.25f, 0.5f);
  push_key(SDL_KEYDOWN, SDLK_ESCAPE);
  push_key(SDL_KEYDOWN, SDLK_ESCAPE, 1);  // auto-repeat is not a new press
  push_key(SDL_KEYUP, SDLK_ESCAPE);
  push_key(SDL_KEYDOWN, SDLK_AC_BACK);
  push_key(SDL_KEYDOWN, SDLK_b);
  EXPECT_GE(backend->pump_events(stage), 11);

  ASSERT_EQ(touches.size(), 5u);
  EXPECT_EQ(touches[0].phase, Touch_Phase::began);
  EXPECT_NEAR(touches[0].position.x, 160, 1e-3);
  EXPECT_NEAR(touches[0].position.y, 240, 1e-3);
  EXPECT_EQ(touches[1].phase, Touch_Phase::moved);
  EXPECT_NEAR(touches[1].position.x, 168, 1e-3);
  EXPECT_NEAR(touches[1].position.y, 256, 1e-3);
  EXPECT_NEAR(touches[1].start.x, 160, 1e-3);
  EXPECT_EQ(touches[2].phase, Touch_Phase::ended);
  EXPECT_EQ(touches[0].finger, 0);
  EXPECT_EQ(touches[3].phase, Touch_Phase::began);
  EXPECT_NE(touches[3].finger, 0);
  EXPECT_NEAR(touches[3].position.x, 80, 1e-3);
  EXPECT_NEAR(touches[3].position.y, 240, 1e-3);
  EXPECT_EQ(touches[4].phase, Touch_Phase::ended);
  EXPECT_EQ(touches[4].finger, touches[3].finger);
  EXPECT_EQ(keys, (std::vector<std::string>{"back down", "back up", "back down", "b down"}));
}

TEST(Sdl_Input, TheLoopEndsOnRequestAfterHandlingWhatCameBefore) {
  auto backend = make_backend(640, 960);
  ASSERT_TRUE(backend);
  Stage stage(backend->geometry(), backend->metrics());
  std::vector<std::string> keys;
  stage.add_key_listener([&](const Key_Event& e) {
    keys.push_back(e.name);
    if (e.phase == Key_Phase::up) backend->request_quit();
    return true;
  });
  push_key(SDL_KEYDOWN, SDLK_q);
  push_key(SDL_KEYUP, SDLK_q);
  int wakes = 0;
  backend->run(stage, [] { return false; }, [&](double) { ++wakes; });
  EXPECT_EQ(keys, (std::vector<std::string>{"q", "q"}));
  EXPECT_GE(wakes, 1);
  EXPECT_GE(backend->frames_drawn(), 1u);
}


// The folders are the app's own by the names it hands in: documents in the preference folder
// <data home>/<maker>/<name>, resources in the share folder beside the executable's; a share
// folder name that is a path leads nowhere.
TEST(Sdl_Paths, TheAppsNamesPickItsFoldersAndNoNameLeadsOutOfThem) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("platform_sdl_paths_" + std::to_string(getpid()));
  fs::create_directories(root / "data");
  const char* saved = std::getenv("XDG_DATA_HOME");
  const std::string saved_data_home = saved ? saved : "";
  ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  EXPECT_EQ(sdl::default_documents_dir("Some Maker", "Some App"), (root / "data" / "Some Maker" / "Some App").string());
  EXPECT_EQ(sdl::default_documents_dir("Some Maker", ""), "");
  if (saved) {
    ::setenv("XDG_DATA_HOME", saved_data_home.c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }

  char* base = SDL_GetBasePath();
  ASSERT_NE(base, nullptr);
  const fs::path exe_dir = base;
  SDL_free(base);
  if (fs::exists(exe_dir / "resources")) GTEST_SKIP() << "resources beside the test would be found first";
  const std::string share = "platform-sdl-share-" + std::to_string(getpid());
  const fs::path installed = exe_dir / ".." / "share" / share;
  fs::create_directories(installed);
  EXPECT_EQ(sdl::find_resources_dir(nullptr, share), fs::weakly_canonical(installed).string());
  EXPECT_EQ(sdl::find_resources_dir(nullptr, "no-such-share-folder"), "");
  // "../<the test's folder>" would be exe_dir itself, a folder that exists.
  for (const std::string& bad : {std::string(), std::string("."), std::string(".."),
                                "../" + exe_dir.parent_path().filename().string(), "share/" + share}) {
    EXPECT_EQ(sdl::find_resources_dir(nullptr, bad), "") << bad;
  }
  fs::remove_all(exe_dir / ".." / "share" / share);
  std::error_code ec;
  fs::remove(exe_dir / ".." / "share", ec);  // only when it is empty
  fs::remove_all(root);
}
