// The gap buffer StringBuf was before it became a rope, kept as a baseline for the text benchmarks: one gap
// at the last edit, grown by a fixed step.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

namespace orvo::bench {

class OldGapBuf {
public:
  explicit OldGapBuf(std::u16string_view text)
      : data_(text.begin(), text.end()), gap_start_(text.size()), gap_end_(text.size()) {}
  std::size_t size() const { return data_.size() - (gap_end_ - gap_start_); }
  void insert(std::size_t i, std::u16string_view text) {
    move_gap(i);
    ensure_gap(text.size());
    std::copy(text.begin(), text.end(), data_.begin() + gap_start_);
    gap_start_ += text.size();
  }
  void remove(std::size_t i, std::size_t n) {
    move_gap(i);
    gap_end_ += n;
  }

private:
  void move_gap(std::size_t pos) {
    if (pos == gap_start_) return;
    std::size_t gap = gap_end_ - gap_start_;
    if (pos < gap_start_) std::copy_backward(data_.begin() + pos, data_.begin() + gap_start_, data_.begin() + gap_end_);
    else std::copy(data_.begin() + gap_end_, data_.begin() + pos + gap, data_.begin() + gap_start_);
    gap_start_ = pos;
    gap_end_ = pos + gap;
  }
  void ensure_gap(std::size_t n) {
    std::size_t gap = gap_end_ - gap_start_;
    if (gap >= n) return;
    constexpr std::size_t gap_step = 4000;
    std::size_t grow = std::max(n - gap, gap_step);
    std::size_t old_size = data_.size();
    data_.resize(old_size + grow);
    std::copy_backward(data_.begin() + gap_end_, data_.begin() + old_size, data_.end());
    gap_end_ += grow;
  }

  std::vector<char16_t> data_;
  std::size_t gap_start_ = 0, gap_end_ = 0;
};

}  // namespace orvo::bench
