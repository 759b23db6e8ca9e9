// Inside the SDL backend: fonts, decoded images and text images, and the drawing of the display
// tree into the frame with the raster calls (rectangles with exact pixel coverage, images and
// texts scaled and blended in software).
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/display.hpp"
#include "platform/raster.hpp"
#include "platform/services.hpp"
#include "platform/text_layout.hpp"

namespace platform::sdl {

// Reports trouble once per subject, to the console or stderr.
class Trouble_Log {
 public:
  explicit Trouble_Log(Console* console) : console_(console) {}
  void once(const std::string& subject, const std::string& line);

 private:
  Console* console_;
  std::set<std::string> reported_;
};

// Open fonts by (file, pixel size); font names resolved to files of the resource folder with
// Debian's originals as fallback.
class Font_Cache {
 public:
  Font_Cache(std::string resources_dir, Trouble_Log& log) : resources_dir_(std::move(resources_dir)), log_(log) {}
  ~Font_Cache();
  // The font file for a font name; "" when none can be found (reported once).
  const std::string& file_for(const std::string& name);
  TTF_Font* font(const std::string& name, int pixel_size);
  // The font if it is open already (nullptr otherwise: it is not opened).
  TTF_Font* opened(const std::string& name, int pixel_size);

 private:
  std::string resources_dir_;
  Trouble_Log& log_;
  std::map<std::string, std::string> files_;
  std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
};

// Text_Metrics in content units, measured with the fonts at the device pixel size.
class Sdl_Metrics : public Text_Metrics {
 public:
  Sdl_Metrics(Font_Cache& fonts, float scale) : fonts_(fonts), scale_(scale) {}
  float text_width(const std::string& font, float size, std::string_view utf8) override;
  float line_height(const std::string& font, float size) override;
  int pixel_size(float size) const;

 private:
  Font_Cache& fonts_;
  float scale_;
  std::unordered_map<std::string, float> widths_;
};

// Draws the display tree into the frame, and keeps the frame between calls: each call redraws
// only the pixels whose drawing changed since the call before. The tree is flattened into a
// list of drawing items (a rectangle, an image piece, a line of text) with everything that
// decides their pixels; items that appeared, went, moved, changed or changed their order mark
// their old and new places as damaged, and only the damaged rectangles are cleared and drawn
// again, every item that meets them clipped to them (the raster calls are clip-exact, so a
// partly redrawn frame equals a whole one).
//
// Still layers: when items are laid over a screen that stays still beneath them (a modal
// window and its shading, the keypad and its dim layer), the frame as it was before is kept as
// an image of the layers beneath, and damage above them starts from that image instead of
// drawing everything beneath again. To keep it without a copy, the painter may exchange the
// frame pixmap's buffer with that image's (both the frame's size): the frame's owner reads the
// frame's buffer afresh after each draw().
class Painter {
 public:
  Painter(raster::Pixmap& frame, const Content_Geometry& geometry, std::string resources_dir, Font_Cache& fonts,
          Sdl_Metrics& metrics, Trouble_Log& log);
  ~Painter();
  // Brings the frame up to date with the tree.
  void draw(const Group& root);

  // What the last draw() did, for benchmarks and tests.
  struct Stats {
    long long redrawn_pixels = 0;  // pixels cleared or restored and drawn again
    int damage_rects = 0;
    bool used_still_layer = false;
    int texts_rendered = 0;  // text images made, to draw now or ahead
  };
  const Stats& stats() const { return stats_; }
  // The rectangles of the frame the last draw() changed (none when nothing did): all that a
  // screen showing the frame needs to take again.
  const std::vector<raster::Irect>& damaged() const { return damaged_; }

  struct Xform {
    float sx, sy, tx, ty;
    Point apply(Point p) const { return {tx + p.x * sx, ty + p.y * sy}; }
  };

 private:
  struct Image_Entry {
    raster::Pixmap pixels;  // empty while it is read, or when it could not be
    float factor = 1;       // variant pixels per plain-file pixel
    int width = 0, height = 0;
    std::uint64_t id = 0;
  };
  // An image read on a thread of its own.
  struct Loading {
    std::string file, path;
    int width = 0, height = 0;
    raster::Pixmap pixels;
    std::thread thread;
  };
  struct Text_Entry {
    raster::Pixmap pixels;
    std::uint64_t used = 0;
    std::uint64_t key_hash = 0;
    bool ahead = false;  // rendered ahead and not drawn yet
  };
  struct Scaled_Entry {
    raster::Pixmap pixels;
    std::uint64_t first_seen = 0;  // the frames that showed it first and last
    std::uint64_t seen = 0;
    bool tried = false;  // made, or found impossible to make
  };
  struct Item {
    enum class Kind : std::uint8_t { rect, image, text };
    Kind kind = Kind::rect;
    const Node* node = nullptr;
    int line = 0;  // the line of a text
    raster::Irect clip;
    raster::Irect bounds;  // the pixels it may touch, inside the clip
    raster::Irect opaque;  // the pixels it paints over whatever lies beneath (an opaque fill)
    std::uint64_t hash = 0;
    // What drawing needs: a rectangle's shape and colours; an image's or text's pixels.
    raster::Round_Box box;
    float alpha = 1;
    bool has_fill = false, has_stroke = false;
    Color fill_top, fill_bottom, stroke;
    float stroke_x = 0, stroke_y = 0;
    const raster::Pixmap* pixels = nullptr;
    const Image_Entry* image = nullptr;
    raster::Irect src;
    raster::Irect dst;
    raster::Tint tint;
  };

  void collect(const Node& node, const Xform& parent, float parent_alpha, const raster::Irect& clip);
  void collect_rect(const Rect& rect, const Xform& x, float alpha, const raster::Irect& clip);
  void collect_image(const Image& image, const Xform& x, float alpha, const raster::Irect& clip);
  void collect_text(const Text& text, const Xform& x, float alpha, const raster::Irect& clip);
  // Adds an item, its hash completed with its kind, clip and bounds.
  void add(Item item);
  // The damaged rectangles between the last frame's items and this frame's.
  std::vector<raster::Irect> damage() const;
  // Draws items [from, to) where they meet `area`, leaving out what a later opaque item of the
  // range paints over (unless `hide` is false).
  void draw_items(raster::Pixmap& target, std::size_t from, std::size_t to, const raster::Irect& area, bool hide = true);
  // Keeps in occluders_ the opaque parts of items [from, to) inside `area`.
  void find_occluders(std::size_t from, std::size_t to, const raster::Irect& area);
  // `area` less what the occluders from item `from` on hide: rectangles that do not overlap.
  void visible_parts(const raster::Irect& area, std::size_t from, std::vector<raster::Irect>& parts);
  void draw_item(raster::Pixmap& target, const Item& item, const raster::Irect& clip);
  // Whether the item is a plain shading (one colour, no corners, no outline) over all of `area`.
  static bool shades_whole(const Item& item, const raster::Irect& area);
  // The still layers' image, made the frame's size; false when there is no memory for it.
  bool make_still_image();
  void check_redraw();

  // The files to try for an image, densest variant first, with their pixels per plain pixel.
  std::vector<std::pair<std::string, float>> variants(const std::string& file) const;
  // Starts reading an image on a thread of its own; the frame waits for it in
  // finish_loading() before it draws. Null when the file is not a PNG whose size its header
  // gives.
  Image_Entry* start_loading(const std::string& file);
  void finish_loading();
  Image_Entry* image(const std::string& file);
  static std::string text_key(const std::string& font, int pixel_size, const std::string& text, const Fill& color);
  Text_Entry* text_entry(const std::string& font, int pixel_size, const std::string& text, const Fill& color);
  // A line of text just outside its clip: kept if it is rendered, else rendered ahead
  // after the frame (render_nearby_texts), a few a frame.
  void note_nearby_text(const std::string& font, int pixel_size, const std::string& text, const Fill& color);
  void render_nearby_texts();
  void trim_text_cache();
  // The piece `src` of an image scaled to w x h device pixels, made once and kept while it is
  // on screen; nullptr while it is not kept. Pieces are noted when a frame shows them.
  void note_scaled_piece(const Image_Entry& entry, const raster::Irect& src, int w, int h);
  const raster::Pixmap* scaled_piece(const Image_Entry& entry, const raster::Irect& src, int w, int h);
  void trim_scaled_cache();

  raster::Pixmap& frame_;
  Content_Geometry geometry_;
  std::string resources_dir_;
  Font_Cache& fonts_;
  Sdl_Metrics& metrics_;
  Trouble_Log& log_;
  std::map<std::string, Image_Entry> images_;
  std::uint64_t next_image_id_ = 1;
  std::vector<std::unique_ptr<Loading>> loading_;
  std::unordered_map<std::string, Text_Entry> texts_;
  struct Nearby_Text {
    const Text* node;  // a whole text (else the line below)
    std::string font;
    int pixel_size;
    std::string text;
    Fill color;
  };
  std::vector<Nearby_Text> nearby_;  // this frame's texts to render ahead
  std::size_t ahead_bytes_ = 0;      // held by texts rendered ahead and not drawn yet
  std::size_t scaled_bytes_ = 0;  // pixels held by scaled_
  // (image, source rect, destination size) -> the piece scaled once.
  std::map<std::tuple<std::uint64_t, int, int, int, int, int, int>, Scaled_Entry> scaled_;
  std::uint64_t frame_number_ = 0;

  struct Occluder {
    std::size_t item;
    raster::Irect rect;
  };
  std::vector<Occluder> occluders_;  // of the area being drawn, in drawing order
  std::vector<raster::Irect> parts_, cut_;
  std::vector<Item> items_;       // this frame's
  std::vector<Item> last_items_;  // the frame's as it stands (drawing data not kept)
  bool frame_valid_ = false;      // the frame shows last_items_
  raster::Pixmap still_;          // the still layers: the first still_count_ items drawn
  bool still_valid_ = false;
  std::thread still_maker_;       // makes still_ while the first frames are drawn
  std::thread frame_toucher_;     // brings in the frame's pages before the first frame
  std::size_t still_count_ = 0;
  raster::Irect still_area_;      // where the still layer holds them
  std::size_t last_prefix_ = 0;   // how many items the last two frames shared from the start
  bool check_redraws_ = false;    // every partial redraw compared with a whole one
  raster::Pixmap check_;          // the whole one
  Stats stats_;
  std::vector<raster::Irect> damaged_;
};

}  // namespace platform::sdl
