#include "platform/render/painter.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::render {

using raster::Irect;
using raster::Pixmap;

namespace {

// The pixels the scaled pieces may hold at once: they trade memory for drawing time, and the
// frame, the decoded sheets and the fonts already take most of the memory the app may use.
constexpr std::size_t scaled_byte_budget = 8u << 20;
// More damaged rectangles than this are merged; damage over this share of the frame is drawn
// as one rectangle.
constexpr std::size_t max_damage_rects = 8;
constexpr double whole_frame_share = 0.6;
// Items laid over a still screen that cover at least this share of the frame make the frame
// beneath them worth keeping.
constexpr double still_layer_share = 0.25;
// Drawing the layers beneath changing ones into an image of their own costs a frame's worth of
// drawing: worth it only when nearly the whole frame changes every frame.
constexpr double rebuilt_still_layer_share = 0.9;
// Text lines this share of the frame's height outside their clip are near it: rendered ahead,
// at most so many a frame, and kept for so many frames (a second of animation) or while they
// stay near. Four a frame: the keypad's thirteen captions come near only a few frames before
// its panel rises into view (at a slowed CPU two or three frames), and what is not rendered
// ahead by then is rendered in the rise's first frame, its dearest.
constexpr float nearby_share = 0.25f;
constexpr std::size_t nearby_texts_per_frame = 4;
constexpr std::size_t most_nearby_texts = 64;
constexpr std::uint64_t nearby_kept_frames = 60;

Painter::Xform compose(const Painter::Xform& parent, const Node& n) {
  return {parent.sx * n.x_scale, parent.sy * n.y_scale,
          parent.tx + parent.sx * (n.position.x - n.anchor.x * n.x_scale),
          parent.ty + parent.sy * (n.position.y - n.anchor.y * n.y_scale)};
}

// A running 64-bit hash of everything that decides an item's pixels.
struct Hasher {
  std::uint64_t h = 0x9E3779B97F4A7C15ull;
  void mix(std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
  }
  void mix(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);  // std::bit_cast, which not every standard library has
    mix(static_cast<std::uint64_t>(bits));
  }
  void mix(int v) { mix(static_cast<std::uint64_t>(static_cast<std::uint32_t>(v))); }
  void mix(const Irect& r) {
    mix(r.x), mix(r.y), mix(r.w), mix(r.h);
  }
  void mix(const Color& c) { mix(c.r), mix(c.g), mix(c.b), mix(c.a); }
  void mix(const raster::Tint& t) {
    mix(static_cast<std::uint64_t>(t.r) | (static_cast<std::uint64_t>(t.g) << 8) |
        (static_cast<std::uint64_t>(t.b) << 16) | (static_cast<std::uint64_t>(t.a) << 24));
  }
};

long long area_of(const std::vector<Irect>& rects) {
  long long a = 0;
  for (const auto& r : rects) a += r.area();
  return a;
}

// Merges damaged rectangles: overlapping ones and ones that make a rectangle together (side by
// side along a whole edge: nothing wasted, one put fewer for a backend) always, the first such
// pair in order each time, then the pair that wastes least while there are too many.
std::vector<Irect> merge_damage(std::vector<Irect> rects, const Irect& frame) {
  std::vector<Irect> out;
  for (const auto& r : rects) {
    const Irect c = raster::intersect(r, frame);
    if (!c.empty()) out.push_back(c);
  }
  if (out.size() > 64) {
    Irect all;
    for (const auto& r : out) all = raster::unite(all, r);
    return {all};
  }
  const auto waste = [&](std::size_t i, std::size_t j) {
    return raster::unite(out[i], out[j]).area() - out[i].area() - out[j].area();
  };
  const auto meet = [&](std::size_t i, std::size_t j) {
    return waste(i, j) == 0 || !raster::intersect(out[i], out[j]).empty();
  };
  // After a merge into `changed`, the pairs of the rows before it are known apart but for
  // their pair with it: the next pair to merge is the first of those that meets, else the
  // first from its row on (a damage of dozens of rectangles, such as a panel's keys moving,
  // is not searched again from the start at each merge).
  std::size_t changed = 0;
  while (out.size() > 1) {
    std::size_t bi = 0, bj = 0;
    bool found = false;
    for (std::size_t k = 0; k < changed && !found; ++k)
      if (meet(k, changed)) bi = k, bj = changed, found = true;
    for (std::size_t i = changed; i < out.size() && !found; ++i)
      for (std::size_t j = i + 1; j < out.size() && !found; ++j)
        if (meet(i, j)) bi = i, bj = j, found = true;
    if (!found) {
      if (out.size() <= max_damage_rects) break;
      // None meets: the pair whose union wastes least, the first of equals.
      long long best = -1;
      for (std::size_t i = 0; i < out.size(); ++i)
        for (std::size_t j = i + 1; j < out.size(); ++j)
          if (const long long w = waste(i, j); best < 0 || w < best) bi = i, bj = j, best = w;
    }
    out[bi] = raster::unite(out[bi], out[bj]);
    out.erase(out.begin() + static_cast<std::ptrdiff_t>(bj));
    changed = bi;
  }
  if (static_cast<double>(area_of(out)) >= whole_frame_share * static_cast<double>(frame.area())) return {frame};
  return out;
}

bool same_drawing(const auto& a, const auto& b) {
  return a.node == b.node && a.line == b.line && a.kind == b.kind && a.hash == b.hash;
}

}  // namespace

// ---- painter --------------------------------------------------------------------------------

Painter::Painter(raster::Pixmap& frame, const Content_Geometry& geometry, std::string resources_dir,
                 Text_Rasteriser& text, Device_Metrics& metrics, Image_Decoder& decoder, Task_Runner& tasks,
                 Trouble_Log& log)
    : frame_(frame),
      geometry_(geometry),
      text_(text),
      metrics_(metrics),
      tasks_(tasks),
      images_(std::move(resources_dir), geometry.scale, decoder, tasks, log),
      texts_(text) {
  const char* check = std::getenv("AMPACITY_CHECK_REDRAWS");
  check_redraws_ = check != nullptr && *check != '\0' && std::strcmp(check, "0") != 0;
  // "layers": checked as a backend that composes layers would have them (set_layers(true)).
  if (check_redraws_ && std::strcmp(check, "layers") == 0) layers_on_ = true;
  // The frame's pages are brought in beside the start-up (the first frame then writes into
  // memory in place), and the still layers' image is made once, beside the first frames, with
  // its pages in place: the first window or keypad laid over a screen then only copies the
  // frame into it.
  frame_toucher_ = tasks_.run([pixels = reinterpret_cast<volatile unsigned char*>(frame_.data()), bytes = frame_.bytes()] {
    for (std::size_t at = 0; at < bytes; at += 4096) pixels[at] = 0;  // the frame is still all zero
  });
  still_maker_ = tasks_.run([this, w = frame_.width(), h = frame_.height()] {
    Pixmap image(w, h);
    if (image) std::memset(image.data(), 0, image.bytes());
    still_ = std::move(image);
  });
}

Painter::~Painter() {
  if (frame_toucher_) frame_toucher_->wait();
  if (still_maker_) still_maker_->wait();
}

void Painter::draw(const Group& root) {
  ++frame_number_;
  stats_ = {};
  const bool was_layered = layers_.on;
  const long long renders_before = texts_.renders();
  items_.clear();
  const Irect whole = frame_.bounds();
  const Xform device{geometry_.scale, geometry_.scale, geometry_.offset_x, geometry_.offset_y};
  // The images the frame shows start being read first, beside the texts' layout and rendering.
  images_.prepare(root);
  collect(root, device, 1, whole);
  images_.finish_loading();
  if (frame_toucher_) {
    frame_toucher_->wait();
    frame_toucher_.reset();
  }

  std::size_t prefix = 0;
  while (prefix < items_.size() && prefix < last_items_.size() && same_drawing(items_[prefix], last_items_[prefix])) ++prefix;
  layers_.on = false;
  layers_.levels.clear();
  picture_valid_ = true;
  bool still_changed = false;
  std::vector<Irect> rects;
  if (!frame_valid_) {
    rects = {whole};
  } else if (prefix == items_.size() && prefix == last_items_.size()) {
    rects = {};  // nothing changed
  } else {
    rects = find_damage();
  }

  // The still layers beneath: kept while the items they hold stay as they are. The image's
  // memory, once made, is kept for the next layers (its pages are then in place).
  if (still_valid_ && prefix < still_count_) still_valid_ = false;
  bool frame_is_still = false;  // the frame is the still layers' image as it stands
  // The backend shows the still layers' image as it stands (the layers went on before, or the
  // image is the frame it shows).
  bool base_shown = was_layered && still_valid_;
  if (frame_valid_ && prefix > 0 && !rects.empty()) {
    const double share = 1.0 / static_cast<double>(whole.area());
    if (prefix == last_items_.size() && items_.size() > prefix && (!still_valid_ || still_count_ < prefix)) {
      // Items laid over the frame as it stands: the frame is the image of what lies beneath
      // (deeper than the layers kept so far, if any).
      Irect added;
      for (std::size_t i = prefix; i < items_.size(); ++i) added = raster::unite(added, items_[i].bounds);
      if (static_cast<double>(added.area()) * share >= still_layer_share && make_still_image()) {
        still_valid_ = true;
        still_count_ = prefix;
        still_area_ = whole;
        const bool shaded_next = shades_whole(items_[prefix], whole) && translucent(items_[prefix]);
        base_shown = true;
        still_changed = true;
        if (shaded_next && ((layers_on_ && make_over_image(0)) || (rects.size() == 1 && rects.front() == whole))) {
          // The whole frame is shaded next: the frame itself becomes the still layers' image
          // and the other buffer the frame, made from it in the shading's one pass (or left to
          // the backend's layers).
          std::swap(frame_, still_);
        } else {
          raster::copy(still_, frame_, whole);
          frame_is_still = true;
        }
      }
    } else if ((!still_valid_ || still_count_ < prefix) && prefix == last_prefix_ &&
               static_cast<double>(area_of(rects)) * share >= rebuilt_still_layer_share && make_still_image()) {
      // The same items have stayed still beneath changing ones for two frames running: draw
      // them once, where the damage is, and start from that image from now on.
      Irect area;
      for (const auto& r : rects) area = raster::unite(area, r);
      raster::fill(still_, area, 0xFF000000u);
      draw_items(still_, 0, prefix, area);
      still_valid_ = true;
      still_count_ = prefix;
      still_area_ = area;
      base_shown = false;
      still_changed = true;
    }
  }
  last_prefix_ = prefix;

  layers_.on = layers_on_ && still_valid_ && still_area_ == whole && still_count_ < items_.size() &&
               shades_whole(items_[still_count_], whole) && translucent(items_[still_count_]) && make_over_image(0);
  if (layers_.on) {
    // The backend lays the shadings and the items above them over the still layers' image.
    draw_levels(was_layered && !still_changed);
    damaged_.clear();
    if (!base_shown) damaged_.push_back(whole);
    for (const auto& level : layers_.levels) stats_.damage_rects += static_cast<int>(level.over_damaged.size());
    stats_.used_still_layer = true;
    frame_valid_ = false;  // the frame is drawn whole again after the layers
    picture_valid_ = false;
    if (check_redraws_) check_redraw();
    finish_frame(renders_before);
    return;
  }

  std::vector<Irect> base;
  for (const auto& r : rects) {
    const bool from_still = still_valid_ && raster::intersect(r, still_area_) == r;
    std::size_t start = from_still ? still_count_ : 0;
    const Item* shade = nullptr;
    if (from_still && start < items_.size() && shades_whole(items_[start], r)) {
      // The layer right above is a plain shading over all of it (a modal window's, the
      // keypad's dim layer): restored and shaded in one pass.
      shade = &items_[start];
      ++start;
    }
    // What is drawn beneath the items, where no opaque item hides it.
    find_occluders(start, items_.size(), r);
    visible_parts(r, start, base);
    for (const auto& part : base) {
      if (shade != nullptr) raster::copy_shaded(frame_, still_, part, shade->fill_top, shade->alpha);
      else if (!from_still) raster::fill(frame_, part, 0xFF000000u);
      else if (!frame_is_still) raster::copy(frame_, still_, part);
    }
    draw_items(frame_, start, items_.size(), r);
    stats_.redrawn_pixels += r.area();
    stats_.used_still_layer = stats_.used_still_layer || from_still;
  }
  stats_.damage_rects = static_cast<int>(rects.size());
  damaged_.swap(rects);
  if (still_valid_ && items_.size() <= still_count_) still_valid_ = false;  // what lay over them is gone
  frame_valid_ = true;
  if (check_redraws_) check_redraw();
  finish_frame(renders_before);
}

// A level's image is cleared where it held pixels before it is used again. A level that is no
// longer shown (the window or keypad above a shading closed, a scene's fade ended) is cleared
// when the backend has the time, not when the next level starts there: the keypad's first
// frame would otherwise clear the whole frame's size that a scene change's fade left in it.
void Painter::clear_unused_levels(std::size_t used) {
  for (std::size_t k = used; k < overs_.size(); ++k) {
    Over& over = overs_[k];
    if (over.clearer || over.drawn.empty() || !over.pixels) continue;
    over.clearer = tasks_.run([pixels = &over.pixels, drawn = over.drawn] { raster::fill(*pixels, drawn, 0); });
    over.drawn = {};
  }
}

void Painter::finish_frame(long long renders_before) {
  clear_unused_levels(layers_.on ? layers_.levels.size() : 0);
  last_items_.swap(items_);
  stats_.texts_rendered = static_cast<int>(texts_.renders() - renders_before);  // to draw
  render_nearby_texts();
  stats_.texts_rendered = static_cast<int>(texts_.renders() - renders_before);
  texts_.trim(frame_number_);
  trim_scaled_cache();
}

void Painter::draw_levels(bool continued) {
  const Irect whole = frame_.bounds();
  // Each translucent shading of the whole frame starts a level, up to the most the backend
  // takes; further ones are drawn in the top level as its items.
  std::vector<std::size_t> starts{still_count_};
  for (std::size_t i = still_count_ + 1; i < items_.size() && starts.size() < most_levels; ++i) {
    if (shades_whole(items_[i], whole) && translucent(items_[i]) && make_over_image(starts.size())) starts.push_back(i);
  }
  layers_.levels.resize(starts.size());
  for (std::size_t k = 0; k < starts.size(); ++k) {
    const std::size_t shade = starts[k], end = k + 1 < starts.size() ? starts[k + 1] : items_.size();
    Over& over = overs_[k];
    Level& level = layers_.levels[k];
    level.shade = items_[shade].fill_top;
    level.shade_alpha = items_[shade].alpha;
    level.over = &over.pixels;
    // The level goes on from the last frame under the same shading (a new still image, or
    // another level beneath, starts it again); items that came into it or left it, such as a
    // rising panel's keys as they come into the frame, are damage like any other change.
    level.fresh = !continued || k >= last_levels_ || over.shade != shade || over.shade_node != items_[shade].node;
    std::vector<Irect> rects;
    if (!level.fresh) {
      rects = find_damage(shade + 1, end, over.end);
    } else {
      raster::fill(over.pixels, over.drawn, 0);
      over.drawn = {};
      for (std::size_t i = shade + 1; i < end; ++i) rects.push_back(items_[i].bounds);
      rects = merge_damage(std::move(rects), whole);
    }
    for (const auto& r : rects) {
      // Cleared where no opaque item of the level paints.
      find_occluders(shade + 1, end, r);
      visible_parts(r, shade + 1, parts_);
      for (const auto& part : parts_) raster::fill(over.pixels, part, 0);
      draw_items(over.pixels, shade + 1, end, r);
      over.drawn = raster::unite(over.drawn, r);
      stats_.redrawn_pixels += r.area();
    }
    level.over_damaged = std::move(rects);
    over.shade = shade;
    over.end = end;
    over.shade_node = items_[shade].node;
  }
  last_levels_ = starts.size();
}

void Painter::draw_picture() {
  const Irect whole = frame_.bounds();
  const std::size_t start = still_count_ + 1;
  const Item& shade = items_[still_count_];
  std::vector<Irect> base;
  find_occluders(start, items_.size(), whole);
  visible_parts(whole, start, base);
  for (const auto& part : base) raster::copy_shaded(frame_, still_, part, shade.fill_top, shade.alpha);
  draw_items(frame_, start, items_.size(), whole);
}

const Pixmap& Painter::picture() {
  if (!picture_valid_) {
    items_.swap(last_items_);  // draw_items() draws items_: the last frame's, for now
    draw_picture();
    items_.swap(last_items_);
    picture_valid_ = true;
  }
  return frame_;
}

bool Painter::make_over_image(std::size_t level) {
  // A clearing task is waited for when it is let go: before the images move (their clearing
  // holds them where they are) and before this level's image is used.
  if (overs_.size() <= level) {
    for (Over& over : overs_) over.clearer.reset();
    overs_.resize(level + 1);
  }
  Over& over = overs_[level];
  over.clearer.reset();
  if (over.pixels.width() != frame_.width() || over.pixels.height() != frame_.height()) {
    over.pixels = Pixmap(frame_.width(), frame_.height());
    over.drawn = {};
  }
  return static_cast<bool>(over.pixels);
}

std::vector<Irect> Painter::find_damage(std::size_t from, std::size_t to, std::size_t old_to) const {
  const std::size_t new_end = std::min(to, items_.size()), old_end = std::min(old_to, last_items_.size());
  struct Key {
    const Node* node;
    int line;
    Item::Kind kind;
    bool operator==(const Key&) const = default;
  };
  struct Key_Hash {
    std::size_t operator()(const Key& k) const {
      return std::hash<const void*>()(k.node) ^ (static_cast<std::size_t>(k.line) * 0x9E3779B97F4A7C15ull) ^
             static_cast<std::size_t>(k.kind);
    }
  };
  std::unordered_map<Key, std::size_t, Key_Hash> old_index;
  old_index.reserve(last_items_.size() * 2);
  for (std::size_t i = from; i < old_end; ++i) {
    const auto& it = last_items_[i];
    old_index.emplace(Key{it.node, it.line, it.kind}, i);
  }
  std::vector<bool> matched(last_items_.size(), false);
  std::vector<Irect> out;
  std::size_t latest_old = 0;
  bool any = false;
  for (std::size_t n = from; n < new_end; ++n) {
    const Item& item = items_[n];
    const auto found = old_index.find(Key{item.node, item.line, item.kind});
    if (found == old_index.end() || matched[found->second]) {
      out.push_back(item.bounds);
      continue;
    }
    const std::size_t old = found->second;
    matched[old] = true;
    if (last_items_[old].hash != item.hash) {
      out.push_back(last_items_[old].bounds);
      out.push_back(item.bounds);
    } else if (any && old < latest_old) {
      // Drawn in another order than before: where it overlaps what it passed, the result
      // changes.
      out.push_back(item.bounds);
    }
    latest_old = std::max(latest_old, old);
    any = true;
  }
  for (std::size_t i = from; i < old_end; ++i) {
    if (!matched[i]) out.push_back(last_items_[i].bounds);
  }
  return merge_damage(std::move(out), frame_.bounds());
}

void Painter::draw_items(raster::Pixmap& target, std::size_t from, std::size_t to, const Irect& area, bool hide) {
  if (hide) find_occluders(from, to, area);
  else occluders_.clear();
  for (std::size_t i = from; i < to; ++i) {
    const Item& item = items_[i];
    const Irect clip = raster::intersect(item.bounds, area);
    if (clip.empty()) continue;
    if (occluders_.empty() || occluders_.back().item <= i) {
      draw_item(target, item, clip);
      continue;
    }
    visible_parts(clip, i + 1, parts_);
    for (const auto& part : parts_) draw_item(target, item, part);
  }
}

void Painter::find_occluders(std::size_t from, std::size_t to, const Irect& area) {
  occluders_.clear();
  for (std::size_t i = from; i < to; ++i) {
    const Irect r = raster::intersect(items_[i].opaque, area);
    if (!r.empty()) occluders_.push_back({i, r});
  }
}

void Painter::visible_parts(const Irect& area, std::size_t from, std::vector<Irect>& parts) {
  // Past this many pieces the rest is drawn over (drawing more than the visible parts is
  // still exact, only slower; the pieces must never overlap).
  constexpr std::size_t most_parts = 48;
  parts.assign(1, area);
  auto& cut = cut_;
  for (const auto& o : occluders_) {
    if (o.item < from) continue;
    cut.clear();
    for (const auto& p : parts) {
      const Irect i = raster::intersect(p, o.rect);
      if (i.empty()) {
        cut.push_back(p);
        continue;
      }
      if (i.y > p.y) cut.push_back({p.x, p.y, p.w, i.y - p.y});
      if (i.bottom() < p.bottom()) cut.push_back({p.x, i.bottom(), p.w, p.bottom() - i.bottom()});
      if (i.x > p.x) cut.push_back({p.x, i.y, i.x - p.x, i.h});
      if (i.right() < p.right()) cut.push_back({i.right(), i.y, p.right() - i.right(), i.h});
    }
    parts.swap(cut);
    if (parts.empty() || parts.size() > most_parts) break;
  }
}

void Painter::draw_item(raster::Pixmap& target, const Item& item, const Irect& clip) {
  if (&target != &check_) stats_.drawn_pixels += clip.area();  // clip lies within the item's bounds
  switch (item.kind) {
    case Item::Kind::rect:
      if (item.has_fill && item.has_stroke)
        raster::fill_stroke_box(target, item.box, item.fill_top, item.fill_bottom, item.stroke_x, item.stroke_y, item.stroke,
                                item.alpha, clip);
      else if (item.has_fill) raster::fill_box(target, item.box, item.fill_top, item.fill_bottom, item.alpha, clip);
      else if (item.has_stroke)
        raster::stroke_box(target, item.box, item.stroke_x, item.stroke_y, item.stroke, item.alpha, clip);
      break;
    case Item::Kind::image: {
      const bool scaled = item.dst.w != item.src.w || item.dst.h != item.src.h;
      if (scaled) {
        if (const Pixmap* piece = scaled_piece(*item.image, item.src, item.dst.w, item.dst.h)) {
          raster::draw_image(target, *piece, piece->bounds(), item.dst, item.tint, clip);
          break;
        }
      }
      Irect src;
      if (const Pixmap* pixels = item.image->pixels_of(item.src, src)) {
        raster::draw_image(target, *pixels, src, item.dst, item.tint, clip);
      }
      break;
    }
    case Item::Kind::text:
      raster::draw_image(target, *item.pixels, item.src, item.dst, item.tint, clip);
      break;
  }
}

bool Painter::shades_whole(const Item& item, const Irect& area) {
  const raster::Round_Box& b = item.box;
  return item.kind == Item::Kind::rect && item.has_fill && !item.has_stroke && b.rx <= 0 && b.ry <= 0 &&
         item.fill_top.r == item.fill_bottom.r && item.fill_top.g == item.fill_bottom.g &&
         item.fill_top.b == item.fill_bottom.b && item.fill_top.a == item.fill_bottom.a &&
         b.x0 <= static_cast<float>(area.x) && b.y0 <= static_cast<float>(area.y) &&
         b.x1 >= static_cast<float>(area.right()) && b.y1 >= static_cast<float>(area.bottom()) &&
         raster::intersect(item.clip, area) == area;
}

bool Painter::translucent(const Item& item) { return item.fill_top.a * item.alpha < 1; }

bool Painter::make_still_image() {
  if (still_maker_) {
    still_maker_->wait();
    still_maker_.reset();
  }
  if (still_.width() != frame_.width() || still_.height() != frame_.height()) still_ = Pixmap(frame_.width(), frame_.height());
  return static_cast<bool>(still_);
}

void Painter::check_redraw() {
  if (check_.width() != frame_.width() || check_.height() != frame_.height()) check_ = Pixmap(frame_.width(), frame_.height());
  Pixmap& whole = check_;
  if (!whole) return;
  if (layers_.on) {
    // Each level's items, drawn wholly on clear pixels, are its image as redrawn; the frame
    // drawn from the still layers is the frame drawn whole (below).
    for (std::size_t k = 0; k < layers_.levels.size(); ++k) {
      const Over& over = overs_[k];
      raster::fill(whole, whole.bounds(), 0);
      draw_items(whole, over.shade + 1, over.end, whole.bounds(), false);
      for (int y = 0; y < whole.height(); ++y) {
        const std::uint32_t* got = over.pixels.row(y);
        if (std::memcmp(whole.row(y), got, static_cast<std::size_t>(whole.width()) * 4) == 0) continue;
        int x = 0;
        while (whole.row(y)[x] == got[x]) ++x;
        std::fprintf(stderr, "painter: the redrawn layer %zu above a shading differs from a whole one at %d,%d: %08X instead of %08X (frame %llu)\n",
                     k, x, y, got[x], whole.row(y)[x], static_cast<unsigned long long>(frame_number_));
        std::abort();
      }
    }
    draw_picture();
  }
  raster::fill(whole, whole.bounds(), 0xFF000000u);
  draw_items(whole, 0, items_.size(), whole.bounds(), false);  // every item wholly, hidden or not
  for (int y = 0; y < whole.height(); ++y) {
    if (std::memcmp(whole.row(y), frame_.row(y), static_cast<std::size_t>(whole.width()) * 4) == 0) continue;
    int x = 0;
    while (whole.row(y)[x] == frame_.row(y)[x]) ++x;
    std::fprintf(stderr, "painter: the redrawn frame differs from a whole one at %d,%d: %08X instead of %08X (frame %llu)\n", x,
                 y, frame_.row(y)[x], whole.row(y)[x], static_cast<unsigned long long>(frame_number_));
    for (std::size_t i = 0; i < items_.size(); ++i) {
      const Item& it = items_[i];
      if (x >= it.bounds.x && x < it.bounds.right() && y >= it.bounds.y && y < it.bounds.bottom()) {
        std::fprintf(stderr, "  item %zu: kind %d node %s bounds %d,%d %dx%d\n", i, static_cast<int>(it.kind),
                     it.node != nullptr ? it.node->name.c_str() : "", it.bounds.x, it.bounds.y, it.bounds.w, it.bounds.h);
      }
    }
    std::abort();
  }
}

void Painter::add(Item item) {
  Hasher h;
  h.mix(static_cast<int>(item.kind));
  h.mix(item.clip);
  h.mix(item.bounds);
  h.mix(item.hash);
  item.hash = h.h;
  items_.push_back(std::move(item));
}

void Painter::collect(const Node& node, const Xform& parent, float parent_alpha, const Irect& clip) {
  if (!node.visible) return;
  const float alpha = parent_alpha * node.alpha;
  if (alpha <= 0.001f) return;
  const Xform x = compose(parent, node);
  if (const auto* group = dynamic_cast<const Group*>(&node)) {
    Irect child_clip = clip;
    if (group->clip) {
      const Point a = x.apply({group->clip->x, group->clip->y});
      const Point b = x.apply({group->clip->right(), group->clip->bottom()});
      const int x0 = static_cast<int>(std::lround(std::min(a.x, b.x)));
      const int y0 = static_cast<int>(std::lround(std::min(a.y, b.y)));
      const int x1 = static_cast<int>(std::lround(std::max(a.x, b.x)));
      const int y1 = static_cast<int>(std::lround(std::max(a.y, b.y)));
      child_clip = raster::intersect(clip, Irect{x0, y0, x1 - x0, y1 - y0});
      if (child_clip.empty()) return;
    }
    for (const auto& child : group->children()) collect(*child, x, alpha, child_clip);
  } else if (const auto* rect = dynamic_cast<const Rect*>(&node)) {
    collect_rect(*rect, x, alpha, clip);
  } else if (const auto* image = dynamic_cast<const Image*>(&node)) {
    collect_image(*image, x, alpha, clip);
  } else if (const auto* text = dynamic_cast<const Text*>(&node)) {
    collect_text(*text, x, alpha, clip);
  }
}

void Painter::collect_rect(const Rect& rect, const Xform& x, float alpha, const Irect& clip) {
  if (rect.width <= 0 || rect.height <= 0) return;
  Item item;
  item.kind = Item::Kind::rect;
  item.node = &rect;
  item.has_fill = rect.fill.kind != Fill::Kind::none &&
                  (rect.fill.top.a > 0 || (rect.fill.kind == Fill::Kind::gradient && rect.fill.bottom.a > 0));
  item.has_stroke = rect.stroke_width > 0 && rect.stroke.a > 0;
  if (!item.has_fill && !item.has_stroke) return;
  const Point a = x.apply({0, 0});
  const Point b = x.apply({rect.width, rect.height});
  const float ax = std::abs(x.sx), ay = std::abs(x.sy);
  const float radius = std::clamp(rect.corner_radius, 0.0f, std::min(rect.width, rect.height) / 2);
  item.box = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y), radius * ax, radius * ay};
  item.bounds = raster::intersect(item.box.pixel_bounds(), clip);
  if (item.bounds.empty()) return;
  item.clip = clip;
  item.alpha = alpha;
  item.fill_top = rect.fill.top;
  item.fill_bottom = rect.fill.kind == Fill::Kind::gradient ? rect.fill.bottom : rect.fill.top;
  item.stroke = rect.stroke;
  item.stroke_x = rect.stroke_width * ax;
  item.stroke_y = rect.stroke_width * ay;
  if (item.has_fill && item.fill_top.a >= 1 && item.fill_bottom.a >= 1 && alpha >= 1) {
    item.opaque = raster::intersect(item.box.full_rect(), clip);
  }
  Hasher h;
  h.mix(item.box.x0), h.mix(item.box.y0), h.mix(item.box.x1), h.mix(item.box.y1), h.mix(item.box.rx), h.mix(item.box.ry);
  h.mix(alpha);
  h.mix(static_cast<int>(item.has_fill) | (static_cast<int>(item.has_stroke) << 1));
  if (item.has_fill) h.mix(item.fill_top), h.mix(item.fill_bottom);
  if (item.has_stroke) h.mix(item.stroke), h.mix(item.stroke_x), h.mix(item.stroke_y);
  item.hash = h.h;
  add(std::move(item));
}

void Painter::collect_image(const Image& img, const Xform& x, float alpha, const Irect& clip) {
  if (img.width <= 0 || img.height <= 0 || img.file.empty()) return;
  Irect src;
  const Image_Cache::Entry* entry = images_.find(img.file, img.source, src);
  if (entry == nullptr || src.empty()) return;
  const Point a = x.apply({0, 0});
  const Point b = x.apply({img.width, img.height});
  // Edges snap to whole device pixels, so pieces of a sprite sheet laid side by side at
  // fractional scales meet without gaps or overlaps.
  const int x0 = static_cast<int>(std::round(std::min(a.x, b.x)));
  const int y0 = static_cast<int>(std::round(std::min(a.y, b.y)));
  const int x1 = static_cast<int>(std::round(std::max(a.x, b.x)));
  const int y1 = static_cast<int>(std::round(std::max(a.y, b.y)));
  Item item;
  item.kind = Item::Kind::image;
  item.node = &img;
  item.dst = {x0, y0, x1 - x0, y1 - y0};
  if (item.dst.empty()) return;
  item.tint = {to_byte(img.tint.r), to_byte(img.tint.g), to_byte(img.tint.b), to_byte(img.tint.a * alpha)};
  if (item.tint.a == 0) return;
  item.bounds = raster::intersect(item.dst, clip);
  if (item.bounds.empty()) return;
  item.clip = clip;
  item.image = entry;
  item.src = src;
  const bool scaled = item.dst.w != src.w || item.dst.h != src.h;
  // Drawn from a kept scaled piece, the image's own pixels are not needed this frame.
  if (!scaled || !note_scaled_piece(*entry, src, item.dst.w, item.dst.h)) images_.need(*entry, src);
  Hasher h;
  h.mix(entry->id);
  h.mix(src);
  h.mix(item.dst);
  h.mix(item.tint);
  item.hash = h.h;
  add(std::move(item));
}

void Painter::collect_text(const Text& text, const Xform& x, float alpha, const Irect& clip) {
  if (text.text.empty()) return;
  const int px = metrics_.pixel_size(text.style.size);
  const float kx = x.sx / geometry_.scale, ky = x.sy / geometry_.scale;
  const bool unscaled = std::abs(kx - 1) < 1e-4f && std::abs(ky - 1) < 1e-4f;
  raster::Tint tint;
  if (text.style.color.kind == Fill::Kind::gradient) {
    tint = {255, 255, 255, to_byte(alpha)};
  } else {
    const Color& c = text.style.color.top;
    tint = {to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a * alpha)};
  }
  if (tint.a == 0) return;
  {
    // A text wholly above or below the clip (keys still below the screen) is not even laid
    // out now: its lines lie between its top and its last line's top plus the font's height
    // (at most four times its size), the line height is at most that too.
    const float size_bound = 4.0f * text.style.size;
    const bool box = text.width > 0 && text.height > 0;
    const float lh = text.line_height > 0 ? text.line_height : size_bound;
    const float lines = static_cast<float>(std::count(text.text.begin(), text.text.end(), '|') + 1);
    const float bottom = (box ? std::max(text.height, 0.0f) : std::max(text.padding_top, 0.0f) + lh * lines) + size_bound;
    const float ya = x.apply({0, std::min(text.padding_top, 0.0f)}).y, yb = x.apply({0, bottom}).y;
    const float m = static_cast<float>(px) * std::max(std::abs(kx), std::abs(ky)) + 2;
    const float y0 = std::min(ya, yb) - m, y1 = std::max(ya, yb) + m;
    if (y1 <= static_cast<float>(clip.y) || y0 >= static_cast<float>(clip.bottom())) {
      const float near = static_cast<float>(frame_.height()) * nearby_share;
      if (y1 > static_cast<float>(clip.y) - near && y0 < static_cast<float>(clip.bottom()) + near &&
          nearby_.size() < most_nearby_texts) {
        nearby_.push_back({&text, {}, 0, {}, {}});
      }
      return;
    }
  }
  int line_index = 0;
  for (const auto& line : layout_text(metrics_, text)) {
    ++line_index;
    if (line.text.empty()) continue;
    Point p = x.apply({line.x, line.y});
    {
      // A line wholly outside the clip (the hidden lines of a long scrolled text, keys still
      // below the screen) is not rendered now; the box allows a font size of overhang all
      // round, and a font not opened yet is not opened for this (its height is bounded by four
      // times its size).
      const auto font = text_.font_metrics(text.style.font, px, false);
      const float height = font ? static_cast<float>(font->height) : 4.0f * static_cast<float>(px);
      const float w = line.width * x.sx, h = height * ky;
      const float m = static_cast<float>(px) * std::max(std::abs(kx), std::abs(ky)) + 2;
      const float lx0 = std::min(p.x, p.x + w) - m, lx1 = std::max(p.x, p.x + w) + m;
      const float ly0 = std::min(p.y, p.y + h) - m, ly1 = std::max(p.y, p.y + h) + m;
      if (lx1 <= static_cast<float>(clip.x) || lx0 >= static_cast<float>(clip.right()) ||
          ly1 <= static_cast<float>(clip.y) || ly0 >= static_cast<float>(clip.bottom())) {
        // Lines near the clip are rendered ahead, a few a frame, so that the frame that brings
        // them in (a panel sliding up, a scroll) does not render them all at once.
        const float near = static_cast<float>(frame_.height()) * nearby_share;
        if (lx1 > static_cast<float>(clip.x) - near && lx0 < static_cast<float>(clip.right()) + near &&
            ly1 > static_cast<float>(clip.y) - near && ly0 < static_cast<float>(clip.bottom()) + near) {
          note_nearby_text(text.style.font, px, line.text, text.style.color);
        }
        continue;
      }
    }
    const Text_Cache::Entry* entry = texts_.use(text.style.font, px, line.text, text.style.color, frame_number_);
    if (entry == nullptr) continue;
    Item item;
    item.kind = Item::Kind::text;
    item.node = &text;
    item.line = line_index;
    if (unscaled) {
      // Whole pixels keep glyphs crisp.
      item.dst = {static_cast<int>(std::round(p.x)), static_cast<int>(std::round(p.y)), entry->pixels.width(),
                  entry->pixels.height()};
    } else {
      const float w = static_cast<float>(entry->pixels.width()) * kx, h = static_cast<float>(entry->pixels.height()) * ky;
      const int x0 = static_cast<int>(std::round(std::min(p.x, p.x + w))), x1 = static_cast<int>(std::round(std::max(p.x, p.x + w)));
      const int y0 = static_cast<int>(std::round(std::min(p.y, p.y + h))), y1 = static_cast<int>(std::round(std::max(p.y, p.y + h)));
      item.dst = {x0, y0, x1 - x0, y1 - y0};
    }
    if (item.dst.empty()) continue;
    item.bounds = raster::intersect(item.dst, clip);
    if (item.bounds.empty()) continue;
    item.clip = clip;
    item.pixels = &entry->pixels;
    item.src = entry->pixels.bounds();
    item.tint = tint;
    Hasher h;
    h.mix(entry->key_hash);
    h.mix(item.src);
    h.mix(item.dst);
    h.mix(item.tint);
    item.hash = h.h;
    add(std::move(item));
  }
}

bool Painter::note_scaled_piece(const Image_Cache::Entry& entry, const Irect& src, int w, int h) {
  auto& piece = scaled_[std::make_tuple(entry.id, src.x, src.y, src.w, src.h, w, h)];
  if (piece.seen == 0) piece.first_seen = frame_number_;
  piece.seen = frame_number_;
  return static_cast<bool>(piece.pixels);
}

const raster::Pixmap* Painter::scaled_piece(const Image_Cache::Entry& entry, const Irect& src, int w, int h) {
  const auto found = scaled_.find(std::make_tuple(entry.id, src.x, src.y, src.w, src.h, w, h));
  if (found == scaled_.end()) return nullptr;
  Scaled_Entry& piece = found->second;
  // A piece in its first frame on screen (a first frame, a screen that has just come) is
  // drawn scaled, only where it is drawn; one drawn again later is made whole and kept.
  if (piece.pixels || piece.tried || piece.first_seen == frame_number_) return piece.pixels ? &piece.pixels : nullptr;
  piece.tried = true;
  Irect local;
  const Pixmap* pixels = entry.pixels_of(src, local);
  if (pixels == nullptr) return nullptr;
  if (raster::flat_piece(*pixels, local)) return nullptr;  // drawn scaled as fast as a kept one
  const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
  if (scaled_bytes_ + bytes > scaled_byte_budget) return nullptr;  // not kept: scaled as it is drawn
  piece.pixels = raster::scale(*pixels, local, w, h);
  if (!piece.pixels) return nullptr;
  scaled_bytes_ += piece.pixels.bytes();
  images_.made_scaled(entry);  // may let go of the image's own pixels
  return &piece.pixels;
}

void Painter::trim_scaled_cache() {
  // Pieces that left the screen go: a screen left behind gives its memory back.
  for (auto it = scaled_.begin(); it != scaled_.end();) {
    if (it->second.seen != frame_number_) {
      scaled_bytes_ -= it->second.pixels.bytes();
      it = scaled_.erase(it);
    } else {
      ++it;
    }
  }
}

void Painter::note_nearby_text(const std::string& font, int pixel_size, const std::string& text, const Fill& color) {
  if (texts_.keep(font, pixel_size, text, color, frame_number_)) return;  // kept while it stays near
  if (nearby_.size() < most_nearby_texts) nearby_.push_back({nullptr, font, pixel_size, text, color});
}

void Painter::render_nearby_texts() {
  // Texts rendered ahead share the frame's allowance with those it rendered to be drawn, and
  // are kept for a while without being noted again.
  const auto rendered = static_cast<std::size_t>(stats_.texts_rendered);
  std::size_t allowed = nearby_texts_per_frame - std::min(nearby_texts_per_frame, rendered);
  const auto ahead = [&](const std::string& font, int pixel_size, const std::string& text, const Fill& color) {
    if (texts_.keep(font, pixel_size, text, color, frame_number_)) return;
    if (allowed > 0 && texts_.render_ahead(font, pixel_size, text, color, frame_number_, frame_number_ + nearby_kept_frames)) {
      --allowed;
    } else {
      allowed = 0;
    }
  };
  for (const auto& t : nearby_) {
    if (allowed == 0) break;
    if (t.node == nullptr) {
      ahead(t.font, t.pixel_size, t.text, t.color);
      continue;
    }
    // A whole text near the clip, laid out only now (measuring a font's first text is much of
    // what rendering costs).
    const int px = metrics_.pixel_size(t.node->style.size);
    for (const auto& line : layout_text(metrics_, *t.node)) {
      if (!line.text.empty()) ahead(t.node->style.font, px, line.text, t.node->style.color);
    }
  }
  nearby_.clear();
}

}  // namespace platform::render
