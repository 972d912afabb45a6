#pragma once
// A growable array of trivially copyable records that grows with realloc(3), so
// large arrays grow in place instead of being copied: the name view of a
// 100,000-entry directory is read into two of them without a second copy.

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace dos {

template <typename T>
class PodArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  PodArray() = default;
  PodArray(PodArray&& o) noexcept : data_(o.data_), size_(o.size_), cap_(o.cap_) {
    o.data_ = nullptr;
    o.size_ = o.cap_ = 0;
  }
  PodArray& operator=(PodArray&& o) noexcept {
    if (this != &o) {
      std::free(data_);
      data_ = o.data_;
      size_ = o.size_;
      cap_ = o.cap_;
      o.data_ = nullptr;
      o.size_ = o.cap_ = 0;
    }
    return *this;
  }
  PodArray(const PodArray&) = delete;
  PodArray& operator=(const PodArray&) = delete;
  ~PodArray() { std::free(data_); }

  T* data() { return data_; }
  const T* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }

  void push_back(const T& v) {
    Reserve(size_ + 1);
    data_[size_++] = v;
  }
  /// Appends the `n` records at `p`.
  void append(const T* p, size_t n) {
    Reserve(size_ + n);
    std::memcpy(data_ + size_, p, n * sizeof(T));
    size_ += n;
  }
  /// Inserts `v` before record `i` (i <= size()).
  void insert_at(size_t i, const T& v) {
    Reserve(size_ + 1);
    std::memmove(data_ + i + 1, data_ + i, (size_ - i) * sizeof(T));
    data_[i] = v;
    ++size_;
  }
  void clear() { size_ = 0; }
  /// Room for `n` records. Throws std::bad_alloc when there is no memory.
  void Reserve(size_t n) {
    if (n <= cap_) return;
    size_t cap = cap_ < 64 ? 64 : cap_ + cap_ / 2;
    if (cap < n) cap = n;
    void* p = std::realloc(data_, cap * sizeof(T));
    if (!p) throw std::bad_alloc();
    data_ = static_cast<T*>(p);
    cap_ = cap;
  }
  /// Gives back the room beyond size(); keeps it when realloc fails.
  void ShrinkToFit() {
    if (size_ == cap_ || size_ == 0) return;
    if (void* p = std::realloc(data_, size_ * sizeof(T))) {
      data_ = static_cast<T*>(p);
      cap_ = size_;
    }
  }

 private:
  T* data_ = nullptr;
  size_t size_ = 0, cap_ = 0;
};

}  // namespace dos
