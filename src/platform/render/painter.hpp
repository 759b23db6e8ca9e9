// The render module: draws the display tree into a frame of pixels and keeps it between frames,
// redrawing only what changed. It knows no window, no font library and no codec: texts come
// through a Text_Rasteriser (their images kept in a Text_Cache), image files through an
// Image_Decoder (kept in an Image_Cache), slow work runs on a Task_Runner, and trouble goes to
// a Trouble_Log. A backend (SDL on the desktop, the browser on the web) makes those, hands the
// painter a frame, and after each draw() shows the frame (all of it, or only the rectangles
// damaged() lists). Device_Metrics measures texts for the layout through the same rasteriser.
//
//   Painter painter(frame, geometry, resources, text, metrics, decoder, tasks, log);
//   painter.draw(stage.root());
//   for (const auto& r : painter.damaged()) present(frame, r);
//
// With AMPACITY_CHECK_REDRAWS set (not "0") in the environment, every frame is drawn a second
// time whole and compared with the partly redrawn one; the first differing pixel aborts the
// program with the items over it. Set to "layers", frames are also left to layers as for a
// backend that composes them (set_layers()), and each level's image is compared with its items
// drawn whole as well.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/display.hpp"
#include "platform/raster.hpp"
#include "platform/render/device_metrics.hpp"
#include "platform/render/image_cache.hpp"
#include "platform/render/image_decoder.hpp"
#include "platform/render/task_runner.hpp"
#include "platform/render/text_cache.hpp"
#include "platform/render/text_rasteriser.hpp"
#include "platform/render/trouble_log.hpp"

namespace platform::render {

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
  // `frame` is the device's size; `resources_dir` is where image files are looked for (with
  // their "@2x" and "@4x" variants by the geometry's scale). Every part handed in must outlive
  // the painter.
  Painter(raster::Pixmap& frame, const Content_Geometry& geometry, std::string resources_dir, Text_Rasteriser& text,
          Device_Metrics& metrics, Image_Decoder& decoder, Task_Runner& tasks, Trouble_Log& log);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;
  // Brings the frame up to date with the tree.
  void draw(const Group& root);
  // The rectangles of the frame that the last draw() changed, not overlapping (none when
  // nothing changed, the whole frame after the first draw): a backend that keeps what it
  // showed needs to show only these.
  const std::vector<raster::Irect>& damaged() const { return damaged_; }

  // Layers a backend composes itself (a web page: canvases and shadings that the browser lays
  // over each other). With them on, a frame that is the still layers under a plain translucent
  // shading of the whole frame with items above is not drawn whole: base() is then the still
  // layers' image (damaged() what changed in it), and layers() gives each shading with the
  // items above it, up to the next such shading, drawn on clear pixels (premultiplied), and
  // what changed in them. The frame itself is drawn only when picture() asks for it.
  void set_layers(bool on) { layers_on_ = on; }
  struct Level {
    Color shade;  // the shading's colour, at shade.a · shade_alpha over all that lies beneath
    float shade_alpha = 0;
    const raster::Pixmap* over = nullptr;  // the items above it
    std::vector<raster::Irect> over_damaged;  // what changed in `over` since the last frame
    bool fresh = false;  // `over` starts clear: what the backend showed of this level goes
  };
  struct Layers {
    bool on = false;  // this frame is base() with the levels over it, in order
    std::vector<Level> levels;
  };
  static constexpr std::size_t most_levels = 3;
  const Layers& layers() const { return layers_; }
  // What the backend shows beneath the layers: the frame, or the still layers' image.
  const raster::Pixmap& base() const { return layers_.on ? still_ : frame_; }
  // The frame as the last draw() would have drawn it whole (drawn now when that draw() left
  // it to the layers).
  const raster::Pixmap& picture();

  // What the last draw() did, for benchmarks and tests.
  struct Stats {
    long long redrawn_pixels = 0;  // pixels cleared or restored and drawn again
    int damage_rects = 0;
    bool used_still_layer = false;
    int texts_rendered = 0;  // text images made, to draw now or ahead
    long long drawn_pixels = 0;  // pixels of items drawn, counted once for each item over them
  };
  const Stats& stats() const { return stats_; }

  struct Xform {
    float sx, sy, tx, ty;
    Point apply(Point p) const { return {tx + p.x * sx, ty + p.y * sy}; }
  };

 private:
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
    const Image_Cache::Entry* image = nullptr;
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
  // The damaged rectangles between the last frame's items [from, old_to) and this frame's
  // [from, to) (the items before them the same).
  std::vector<raster::Irect> find_damage(std::size_t from = 0, std::size_t to = SIZE_MAX, std::size_t old_to = SIZE_MAX) const;
  // A layered frame: the levels from the shading at still_count_ up, each drawn into its own
  // image; `continued` when the last frame was layered over the same still layers.
  void draw_levels(bool continued);
  // The frame drawn from the still layers, shaded, with the items above.
  void draw_picture();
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
  // Whether a plain fill lets what lies beneath show.
  static bool translucent(const Item& item);
  // The still layers' image, made the frame's size; false when there is no memory for it.
  bool make_still_image();
  // The image of a level, likewise.
  bool make_over_image(std::size_t level);
  // The end of every draw(): the items kept as the frame's, texts rendered ahead, caches trimmed.
  void finish_frame(long long renders_before);
  void clear_unused_levels(std::size_t used);
  void check_redraw();

  // A line of text just outside its clip: kept if it is rendered, else rendered ahead
  // after the frame (render_nearby_texts), a few a frame.
  void note_nearby_text(const std::string& font, int pixel_size, const std::string& text, const Fill& color);
  void render_nearby_texts();
  // The piece `src` of an image scaled to w x h device pixels, made once and kept while it is
  // on screen; nullptr while it is not kept. Pieces are noted when a frame shows them (true
  // when the piece is kept).
  bool note_scaled_piece(const Image_Cache::Entry& entry, const raster::Irect& src, int w, int h);
  const raster::Pixmap* scaled_piece(const Image_Cache::Entry& entry, const raster::Irect& src, int w, int h);
  void trim_scaled_cache();

  raster::Pixmap& frame_;
  Content_Geometry geometry_;
  Text_Rasteriser& text_;
  Device_Metrics& metrics_;
  Task_Runner& tasks_;
  Image_Cache images_;
  Text_Cache texts_;
  struct Nearby_Text {
    const Text* node;  // a whole text (else the line below)
    std::string font;
    int pixel_size;
    std::string text;
    Fill color;
  };
  std::vector<Nearby_Text> nearby_;  // this frame's texts to render ahead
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
  std::unique_ptr<Task_Runner::Task> still_maker_;    // makes still_ while the first frames are drawn
  std::unique_ptr<Task_Runner::Task> frame_toucher_;  // brings in the frame's pages before the first frame
  std::size_t still_count_ = 0;
  raster::Irect still_area_;      // where the still layer holds them
  std::size_t last_prefix_ = 0;   // how many items the last two frames shared from the start
  bool check_redraws_ = false;    // every partial redraw compared with a whole one
  raster::Pixmap check_;          // the whole one
  std::vector<raster::Irect> damaged_;  // the last draw()'s
  bool layers_on_ = false;        // the backend composes layered frames
  Layers layers_;                 // the last draw()'s
  struct Over {
    raster::Pixmap pixels;       // the level's items on clear pixels
    raster::Irect drawn;         // where they may hold pixels
    std::size_t shade = 0, end = 0;  // the level's items in the last layered frame: [shade, end)
    const Node* shade_node = nullptr;
    // Clears what the level held once it is no longer shown, when the backend has the time;
    // waited for before the level is used again.
    std::unique_ptr<Task_Runner::Task> clearer;
  };
  std::vector<Over> overs_;
  std::size_t last_levels_ = 0;   // levels of the last layered frame
  bool picture_valid_ = true;     // frame_ shows the last draw()'s frame
  Stats stats_;
};

}  // namespace platform::render
