// input_receiver.h: how a node hears input. A node that also derives from InputReceiver
// gets on_input() for every event, in reverse tree order (the last child of the last
// child first, parents after their children, the root last), like a stack of layers
// where the topmost sees the touch first. A receiver that consumes the event calls
// set_input_handled(); nodes after it do not see that event.
//
//   class PausePanel : public Control, public InputReceiver {
//       void on_input(const InputEvent& e) override {
//           if (e.is_action_pressed("ui_cancel")) { close(); set_input_handled(); }
//       }
//   };
//
// Only nodes that can process now (in the tree, not disabled, not held by the pause)
// receive; nodes added or freed during the delivery are handled safely (a snapshot of
// the order is taken per event). Main thread only.
#pragma once

struct InputEvent;

class InputReceiver {
public:
    virtual ~InputReceiver() = default;
    virtual void on_input(const InputEvent& event) = 0;
};

// Stops the event now being delivered from reaching further receivers.
void set_input_handled();
// True once the event now being delivered was handled.
bool is_input_handled();
