#include "platform/abc/resizer.h"

#include <algorithm>
#include <limits>

#include "platform/text/text.h"

namespace abc {

using window::ControlType;
using window::Rect;

namespace {

bool is_container(ControlType t) { return t == ControlType::Group || t == ControlType::Sheet; }

bool is_surface(ControlType t) {
  return t == ControlType::List || t == ControlType::Group || t == ControlType::Sheet || t == ControlType::Text;
}

// Sizes and places are worked out in 64 bits and kept to what an int holds,
// so a window of any size (a damaged settings file can ask for any) never
// overflows them.
int fit(long long v) {
  return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Buttons keep their size and their distance from the nearer edge of their
// parent, across and down: a row of buttons under a list stays under it. A
// prompt keeps its place before the control it names (the next one that takes
// keys), moved or not, so it never slides under it; with none, it is placed
// as a button.
bool fixed_to_nearest(int strategy, ControlType t) {
  return (strategy == AppStrategy_Spread || strategy == AppStrategy_Surface) &&
         (t == ControlType::Button || t == ControlType::Prompt);
}

bool follows_named(int strategy, ControlType t) { return fixed_to_nearest(strategy, t) && t == ControlType::Prompt; }

bool takes_keys(ControlType t) {
  return t != ControlType::Prompt && t != ControlType::String && t != ControlType::Group && t != ControlType::Line &&
         t != ControlType::Tab;
}

// Whether a control of `size` at `offset` in a parent `extent` long lies nearer
// its far edge (right or bottom) than its near one.
bool nearer_far_edge(int offset, int size, int extent) {
  return 2LL * offset + std::max(size, 0) > extent;
}

int to_nearest(int offset, int size, int from, int to) {
  return nearer_far_edge(offset, size, from) ? fit(static_cast<long long>(offset) + to - from) : offset;
}

bool keeps_size(int strategy, ControlType t) {
  if (strategy == AppStrategy_Surface) return !is_surface(t);
  if (strategy == AppStrategy_Spread) return t == ControlType::Button;
  return false;
}

bool keeps_height(int strategy, ControlType t) {
  return strategy == AppStrategy_Spread &&
         (t == ControlType::Entry || t == ControlType::DropList || t == ControlType::Combo || t == ControlType::Check);
}

bool holds(const Rect& outer, const Rect& inner) {
  if (outer.width < 0 || outer.height < 0) return false;
  // A control of default size is judged by its corner alone.
  const int right = inner.x + std::max(inner.width, 0), bottom = inner.y + std::max(inner.height, 0);
  return inner.x >= outer.x && inner.y >= outer.y && inner.x < outer.x + outer.width &&
         inner.y < outer.y + outer.height && right <= outer.x + outer.width && bottom <= outer.y + outer.height;
}

int scaled(int offset, int from, int to) {
  if (from <= 0) return offset;
  return fit((static_cast<long long>(offset) * to) / from);
}

}  // namespace

void Resizer::Init(window::Window& w, int strategy, bool set_min_size, bool /*set_max_size*/) {
  window_ = &w;
  strategy_ = strategy;
  design_width_ = static_cast<int>(text::to_long(w.property(window::PROP_Width)));
  design_height_ = static_cast<int>(text::to_long(w.property(window::PROP_Height)));
  items_.clear();
  for (int feq = 1; feq <= static_cast<int>(w.controls()); ++feq) {
    const window::ControlDef* c = w.control(feq);
    items_.push_back({feq, c->type, c->at});
  }
  if (set_min_size) {
    w.set_property(window::PROP_MinWidth, design_width_);
    w.set_property(window::PROP_MinHeight, design_height_);
  }
}

void Resizer::AssignParents() {
  for (Item& it : items_) {
    it.parent = 0;
    long long best = -1;
    for (const Item& p : items_) {
      if (p.control == it.control || !is_container(p.type) || !holds(p.design, it.design)) continue;
      const long long area = static_cast<long long>(p.design.width) * p.design.height;
      if (best < 0 || area < best) {
        best = area;
        it.parent = p.control;
      }
    }
  }
}

void Resizer::RemoveControl(int control) {
  for (Item& it : items_) {
    if (it.control == control) it.removed = true;
  }
}

std::vector<int> Resizer::Controls() const {
  std::vector<int> out;
  for (const Item& it : items_)
    if (!it.removed) out.push_back(it.control);
  return out;
}

int Resizer::Parent(int control) const {
  const Item* it = find(control);
  return it ? it->parent : 0;
}

const Resizer::Item* Resizer::find(int control) const {
  for (const Item& it : items_)
    if (it.control == control) return &it;
  return nullptr;
}

Rect Resizer::design_of_parent(const Item& it) const {
  if (const Item* p = it.parent ? find(it.parent) : nullptr) return p->design;
  return {0, 0, design_width_, design_height_};
}

Rect Resizer::now_of_parent(const Item& it, const std::vector<Rect>& now) const {
  if (it.parent) return now[static_cast<std::size_t>(it.parent - 1)];
  // A window has no size below nothing, whatever it was told.
  return {0, 0, std::max(0, static_cast<int>(text::to_long(window_->property(window::PROP_Width)))),
          std::max(0, static_cast<int>(text::to_long(window_->property(window::PROP_Height))))};
}

// Whether a control still in care starts to the right of (below) this one
// and overlaps it across: the extra room then belongs to that one.
bool Resizer::managed_beside(const Item& it, bool right) const {
  const Rect& a = it.design;
  for (const Item& o : items_) {
    if (o.removed || o.control == it.control || o.parent != it.parent) continue;
    const Rect& b = o.design;
    // One that moves with the far edge keeps out of the way by itself.
    const Rect parent = design_of_parent(it);
    if (fixed_to_nearest(strategy_, o.type) &&
        (right ? nearer_far_edge(b.x - parent.x, b.width, parent.width)
               : nearer_far_edge(b.y - parent.y, b.height, parent.height))) {
      continue;
    }
    // "Beside" is judged by where the other one starts: past this one's
    // middle, since designs let neighbours share their border line.
    if (right) {
      const bool across = b.y < a.y + std::max(a.height, 1) && a.y < b.y + std::max(b.height, 1);
      if (across && b.x > a.x + a.width / 2) return true;
    } else {
      const bool across = b.x < a.x + std::max(a.width, 1) && a.x < b.x + std::max(b.width, 1);
      if (across && b.y > a.y + a.height / 2) return true;
    }
  }
  return false;
}

void Resizer::ResizeAll() {
  if (!window_ || strategy_ == AppStrategy_NoResize) return;
  // Parents come before their children in this pass only if laid out first:
  // containers are placed in a first round, the rest in a second, and prompts
  // after the controls they name in a third.
  std::vector<Rect> now(items_.size());
  for (const Item& it : items_) now[static_cast<std::size_t>(it.control - 1)] = it.design;
  auto round_of = [&](const Item& it) {
    return is_container(it.type) ? 0 : follows_named(strategy_, it.type) ? 2 : 1;
  };
  for (int round = 0; round < 3; ++round) {
    for (const Item& it : items_) {
      if (it.removed || round_of(it) != round) continue;
      const Rect from = design_of_parent(it);
      const Rect to = now_of_parent(it, now);
      const Rect& d = it.design;
      Rect r = d;
      const long long dx = static_cast<long long>(to.width) - from.width;
      const long long dy = static_cast<long long>(to.height) - from.height;
      const Item* named = nullptr;
      if (round == 2) {
        for (const Item& n : items_) {
          if (n.control > it.control && takes_keys(n.type)) {
            named = &n;
            break;
          }
        }
      }
      if (named) {
        const Rect& nd = named->design;
        const Rect& nn = now[static_cast<std::size_t>(named->control - 1)];
        r.x = fit(static_cast<long long>(nn.x) - (static_cast<long long>(nd.x) - d.x));
        r.y = fit(static_cast<long long>(nn.y) - (static_cast<long long>(nd.y) - d.y));
      } else if (strategy_ == AppStrategy_Surface && is_surface(it.type)) {
        r.x = fit(static_cast<long long>(to.x) + d.x - from.x);
        r.y = fit(static_cast<long long>(to.y) + d.y - from.y);
        if (d.width >= 0 && !managed_beside(it, true)) r.width = fit(std::max(0LL, d.width + dx));
        if (d.height >= 0 && !managed_beside(it, false)) r.height = fit(std::max(0LL, d.height + dy));
      } else if (fixed_to_nearest(strategy_, it.type)) {
        r.x = fit(static_cast<long long>(to.x) + to_nearest(d.x - from.x, d.width, from.width, to.width));
        r.y = fit(static_cast<long long>(to.y) + to_nearest(d.y - from.y, d.height, from.height, to.height));
      } else {
        r.x = fit(static_cast<long long>(to.x) + scaled(d.x - from.x, from.width, to.width));
        r.y = fit(static_cast<long long>(to.y) + scaled(d.y - from.y, from.height, to.height));
        if (!keeps_size(strategy_, it.type)) {
          if (d.width >= 0) r.width = scaled(d.width, from.width, to.width);
          if (d.height >= 0 && !keeps_height(strategy_, it.type)) r.height = scaled(d.height, from.height, to.height);
        }
      }
      now[static_cast<std::size_t>(it.control - 1)] = r;
      window_->set_property(it.control, window::PROP_Xpos, r.x);
      window_->set_property(it.control, window::PROP_Ypos, r.y);
      if (d.width >= 0) window_->set_property(it.control, window::PROP_Width, r.width);
      if (d.height >= 0) window_->set_property(it.control, window::PROP_Height, r.height);
    }
  }
}

BYTE Resizer::TakeEvent() {
  if (window_ && window_->current_event().event == window::EVENT_Sized) ResizeAll();
  return Level_Benign;
}

}  // namespace abc
