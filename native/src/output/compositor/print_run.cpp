#include "output/compositor/print_run.hpp"

#include <algorithm>

namespace albora::output {

void PrintRun::add_stand_in(const std::string& photo_id, PhotoBytes bytes) {
  if (!bytes) return;
  std::lock_guard lock(mutex_);
  // A photo sent again leaves its old place first, so its bytes count once and it becomes the
  // newest.
  if (auto old = stand_ins_.find(photo_id); old != stand_ins_.end()) {
    stand_in_bytes_ -= old->second->size();
    order_.erase(std::find(order_.begin(), order_.end(), photo_id));
  }
  stand_in_bytes_ += bytes->size();
  stand_ins_[photo_id] = std::move(bytes);
  order_.push_back(photo_id);
  while (stand_in_bytes_ > kStandInBytesLimit && order_.size() > 1) {
    auto oldest = stand_ins_.find(order_.front());
    stand_in_bytes_ -= oldest->second->size();
    stand_ins_.erase(oldest);
    order_.erase(order_.begin());
  }
}

PhotoBytes PrintRun::stand_in(const std::string& photo_id) const {
  std::lock_guard lock(mutex_);
  auto it = stand_ins_.find(photo_id);
  return it == stand_ins_.end() ? nullptr : it->second;
}

void PrintRun::cancel() {
  cancelled_ = true;
  if (pdf_) pdf_->abort();
}

}  // namespace albora::output
