/*
 * Creates this node's physics object as an area on the server.
 */
#include "engine/scene/area_3d.h"

PhysicsObjectId Area3D::create_object(PhysicsServer& server) { return server.area_create(this); }
