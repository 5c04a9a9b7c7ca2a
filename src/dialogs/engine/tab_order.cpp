#include "dialogs/engine/definition.h"
#include "dialogs/engine/drawing.h"

namespace zor {
namespace {

using Slots = std::vector<Control*>;

/// A drop-down list's own height includes its open list.
int ClosedHeight(const Control& list) {
    const int edges = 2 * GetSystemMetrics(SM_CYEDGE);
    const int usual = edges + (3 * TextHeight(DefaultGuiFont()) + 1) / 2;
    return list.ChosenFont() ? std::max(usual, TextHeight(list.ChosenFont()) + edges + 2) : usual;
}

RECT AreaOf(const Control& control) {
    const int height = control.Is(ControlType::DropListBox) ? ClosedHeight(control) : control.Size.y;
    const auto end = [](int64_t start, int64_t size) { return static_cast<LONG>(start + size); };
    const auto [x, y] = control.Position;
    return {x, y, end(x, control.Size.x), end(y, height)};
}

bool Encloses(const Control& box, const Control& control) {
    const RECT outer = AreaOf(box), inner = AreaOf(control);
    RECT both;
    UnionRect(&both, &outer, &inner);
    return EqualRect(&both, &outer);
}

/// Puts a control into the first free slot from `start` on or, closing the last gap, at the end. Gives
/// the position after the slot that was free.
size_t PlaceInTabOrder(Slots& slots, Control* control, size_t start) {
    size_t slot = std::min(start, slots.size() - 1);
    while (slot < slots.size() && slots[slot]) ++slot;
    if (slot < slots.size()) {
        slots[slot] = control;
    } else {
        while (slots[--slot]) continue;
        slots.erase(slots.begin() + slot);
        slots.push_back(control);
    }
    return slot + 1;
}

/// Moves each group box, followed by the controls inside it, from `waiting` to `placed`.
void PlaceGroups(Slots& waiting, Slots& placed) {
    for (size_t index = 0; index < waiting.size(); ++index) {
        if (!waiting[index] || !waiting[index]->Is(ControlType::GroupBox)) continue;
        Control* box = std::exchange(waiting[index], nullptr);
        size_t next = PlaceInTabOrder(placed, box, index);
        for (Control*& control : waiting) {
            if (!control || control->Is(ControlType::GroupBox) || !Encloses(*box, *control)) continue;
            control->TabOrder = box->TabOrder;
            control->InGroupBox = true;
            next = PlaceInTabOrder(placed, std::exchange(control, nullptr), next);
        }
    }
}

void PlaceOthers(const Slots& waiting, Slots& placed) {
    for (size_t index = 0, next = 0; index < waiting.size(); ++index) {
        if (!waiting[index]) continue;
        if (placed[index]) next = placed[index]->TabOrder <= waiting[index]->TabOrder ? index + 1 : 0;
        next = PlaceInTabOrder(placed, waiting[index], next);
    }
}

}  // namespace

void ArrangeInTabOrder(std::vector<Control>& controls) {
    Slots waiting, placed(controls.size());
    for (Control& control : controls) waiting.push_back(&control);
    std::ranges::stable_sort(waiting, {}, &Control::TabOrder);
    PlaceGroups(waiting, placed);
    PlaceOthers(waiting, placed);

    std::vector<Control> arranged;
    for (Control* control : placed) arranged.push_back(std::move(*control));
    controls = std::move(arranged);
}

}  // namespace zor
