#include "platform/view_cache.h"

#include <memory>
#include <string_view>
#include <unordered_map>

namespace dos {
namespace {

// Never destroyed: a search with static storage may end after other statics.
// Keyed by the view's own path, so that a hunt that keeps thousands of small
// views keeps each path once.
using ViewMap = std::unordered_map<std::string_view, std::unique_ptr<DirView>>;
ViewMap& Views() {
  static auto* views = new ViewMap;
  return *views;
}

// The view of `host_dir`, made (empty) when there is none yet.
std::unique_ptr<DirView>& Slot(const std::string& host_dir) {
  ViewMap& views = Views();
  if (auto it = views.find(host_dir); it != views.end()) return it->second;
  auto view = std::make_unique<DirView>(host_dir);
  const std::string_view key = view->path();
  return views.emplace(key, std::move(view)).first->second;
}

}  // namespace

DirView* ViewOf(const std::string& host_dir, int& dos_err, bool pin) {
  auto& slot = Slot(host_dir);
  if (pin) slot->Pin();
  dos_err = slot->Refresh();
  if (dos_err == 0) return slot.get();
  if (!slot->pinned() && slot->size() == 0) Views().erase(host_dir);
  return nullptr;
}

DirView* ViewOfWithStatus(const std::string& host_dir, const struct stat& st, int& dos_err) {
  auto& slot = Slot(host_dir);
  slot->Pin();
  dos_err = slot->RefreshWithStatus(st);
  return dos_err == 0 ? slot.get() : nullptr;
}

// A walk's look does not keep the view alive by itself: a walk visits every
// directory of a drive.
DirView* ViewAtWithStatus(const std::string& host_dir, int dirfd, const struct stat& st,
                          int& dos_err, LookAt look) {
  auto& slot = Slot(host_dir);
  if (look != LookAt::kWalk) slot->Pin();
  dos_err = slot->RefreshAtWithStatus(dirfd, st, look == LookAt::kWalk, look == LookAt::kChange);
  if (dos_err == 0) return slot.get();
  if (!slot->pinned() && slot->size() == 0) Views().erase(host_dir);
  return nullptr;
}

DirView* ViewAt(const std::string& host_dir, int dirfd, int& dos_err, LookAt look) {
  auto& slot = Slot(host_dir);
  if (look != LookAt::kWalk) slot->Pin();
  dos_err = slot->RefreshAt(dirfd, look == LookAt::kWalk, look == LookAt::kChange);
  if (dos_err == 0) return slot.get();
  if (!slot->pinned() && slot->size() == 0) Views().erase(host_dir);
  return nullptr;
}

void ForgetIdentitiesUnder(const std::string& host_dir) {
  for (auto& [path, view] : Views()) {
    if (path.size() < host_dir.size() || path.compare(0, host_dir.size(), host_dir) != 0) continue;
    if (path.size() == host_dir.size() || path[host_dir.size()] == '/') view->ForgetIdentity();
  }
}

void ForgetView(DirView* view) {
  if (view == nullptr || view->pinned() || view->ShrinkToKept()) return;
  const std::string key = view->path();
  Views().erase(key);
}

}  // namespace dos
