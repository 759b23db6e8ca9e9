#include "platform/text_layout.hpp"

#include <algorithm>

namespace platform {

namespace {

// Byte offsets where the UTF-8 code points of `s` start, followed by s.size().
std::vector<std::size_t> code_point_starts(std::string_view s) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  starts.push_back(s.size());
  return starts;
}

std::string trim_right(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

class Wrapper {
 public:
  Wrapper(Text_Metrics& m, const Text_Style& style, float avail) : m_(m), style_(style), avail_(avail) {}

  // Greedy word wrap of one markup line; always yields at least one (possibly empty) line.
  std::vector<std::string> wrap(std::string_view line) {
    out_.clear();
    cur_.clear();
    has_ = false;
    std::size_t start = 0;
    while (true) {
      const std::size_t space = line.find(' ', start);
      const std::string word(line.substr(start, space == std::string_view::npos ? line.size() - start : space - start));
      add_word(word);
      if (space == std::string_view::npos) break;
      start = space + 1;
    }
    out_.push_back(cur_);
    return out_;
  }

 private:
  float width(const std::string& s) { return m_.text_width(style_.font, style_.size, s); }

  void add_word(const std::string& word) {
    if (!has_) {
      start_line_with(word);
      return;
    }
    std::string candidate = cur_ + " " + word;
    if (width(candidate) <= avail_) {
      cur_ = std::move(candidate);
    } else {
      out_.push_back(cur_);
      start_line_with(word);
    }
  }

  // Starts a line with `word`; a word wider than the whole line is broken at code points.
  void start_line_with(std::string word) {
    while (width(word) > avail_) {
      const auto starts = code_point_starts(word);
      const std::size_t n = starts.size() - 1;
      if (n <= 1) break;
      std::size_t fit = 1;  // at least one code point per line, so the loop ends
      for (std::size_t k = 2; k < n; ++k) {
        if (width(word.substr(0, starts[k])) <= avail_) fit = k;
        else break;
      }
      out_.push_back(word.substr(0, starts[fit]));
      word = word.substr(starts[fit]);
    }
    cur_ = std::move(word);
    has_ = true;
  }

  Text_Metrics& m_;
  const Text_Style& style_;
  float avail_;
  std::vector<std::string> out_;
  std::string cur_;
  bool has_ = false;
};

}  // namespace

std::vector<std::string> split_markup_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = text.find('|', start);
    if (bar == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      return lines;
    }
    lines.emplace_back(text.substr(start, bar - start));
    start = bar + 1;
  }
}

std::string ellipsize(Text_Metrics& metrics, const std::string& font, float size, const std::string& text,
                      float width) {
  if (metrics.text_width(font, size, text) <= width) return text;
  const auto starts = code_point_starts(text);
  const std::size_t n = starts.size() - 1;
  // The longest prefix of k code points that fits together with "..." (widths grow with k).
  std::size_t lo = 0, hi = n;  // prefix lo fits (or is empty); prefix hi does not
  while (hi - lo > 1) {
    const std::size_t mid = (lo + hi) / 2;
    const std::string candidate = trim_right(text.substr(0, starts[mid])) + "...";
    if (metrics.text_width(font, size, candidate) <= width) lo = mid;
    else hi = mid;
  }
  return trim_right(text.substr(0, starts[lo])) + "...";
}

std::vector<Laid_Out_Line> layout_text(Text_Metrics& metrics, const Text& text) {
  const Text_Style& style = text.style;
  const float lh = text.line_height > 0 ? text.line_height : metrics.line_height(style.font, style.size);
  const bool box = text.width > 0 && text.height > 0;
  const float avail = std::max(0.0f, text.width - text.padding_left - text.padding_right);

  std::vector<std::string> lines;
  Wrapper wrapper(metrics, style, avail);
  for (const std::string& raw : split_markup_lines(text.text)) {
    if (box) {
      for (auto& l : wrapper.wrap(raw)) lines.push_back(std::move(l));
    } else if (text.width > 0 && text.ellipsis) {
      lines.push_back(ellipsize(metrics, style.font, style.size, raw, avail));
    } else {
      lines.push_back(raw);
    }
  }

  std::vector<Laid_Out_Line> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const float y = text.padding_top + lh * static_cast<float>(i);
    if (box && y + lh > text.height + 0.01f) break;  // lines that do not fit the height are not drawn
    out.push_back({std::move(lines[i]), 0, y, 0});
    out.back().width = metrics.text_width(style.font, style.size, out.back().text);
  }

  float span = avail;
  if (text.width <= 0) {
    span = 0;
    for (const auto& l : out) span = std::max(span, l.width);
  }
  for (auto& l : out) {
    switch (style.align) {
      case Align::left: l.x = text.padding_left; break;
      case Align::center: l.x = text.padding_left + (span - l.width) / 2; break;
      case Align::right: l.x = text.padding_left + span - l.width; break;
    }
  }
  return out;
}

}  // namespace platform
