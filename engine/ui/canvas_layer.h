// canvas_layer.h: CanvasLayer, a 2D layer with a number: layers draw in ascending order (the
// 3D view is below all of them) and the topmost takes the pointer first. Controls under it
// (through any plain nodes) belong to it; top-level ones fill the view. Layers of equal
// number keep tree order. Hiding the layer hides and disables everything on it.
// Main thread only. Left out: follow-viewport and per-layer transforms.
#pragma once
#include "engine/core/node.h"

class CanvasLayer : public Node {
public:
    CanvasLayer() { node_kind_ = kind_canvas_layer; }
    explicit CanvasLayer(std::string name, int layer = 1) : Node(std::move(name)), layer_(layer) {
        node_kind_ = kind_canvas_layer;
    }
    const char* get_class_name() const override { return "CanvasLayer"; }

    void set_layer(int layer) { layer_ = layer; }
    int get_layer() const { return layer_; }
    void set_visible(bool visible) { visible_ = visible; }
    bool is_visible() const { return visible_; }
    void show() { visible_ = true; }
    void hide() { visible_ = false; }

private:
    int layer_ = 1;
    bool visible_ = true;
};

inline CanvasLayer* as_canvas_layer(Node* n) {
    return n && (n->get_node_kind() & Node::kind_canvas_layer) ? static_cast<CanvasLayer*>(n) : nullptr;
}
inline const CanvasLayer* as_canvas_layer(const Node* n) {
    return n && (n->get_node_kind() & Node::kind_canvas_layer) ? static_cast<const CanvasLayer*>(n) : nullptr;
}
