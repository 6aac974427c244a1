#pragma once
// One finger, from down to up. Locations are in design (world) space, y up.
#include "engine/base/Ref.h"
#include "engine/math/Geometry.h"

namespace eng {

class Touch : public Ref {
public:
    static Touch* create(int id, Vec2 location);
    bool init(int id, Vec2 location);
    int getId() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    void moveTo(Vec2 location) {
        previous_ = location_;
        location_ = location;
    }

private:
    int id_ = 0;
    Vec2 location_, previous_, start_;
};

} // namespace eng
