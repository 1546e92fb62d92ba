#include "game/ui/day_map_source.h"

#include <cmath>

#include "game/meta/run_state.h"
#include "game/world/walk_rig.h"

std::shared_ptr<DayMapSource> DirectorMapSource::of(DayDirector* director) {
    return std::make_shared<DirectorMapSource>(director);
}

const DayRoute* DirectorMapSource::route() const {
    const DayDirector* d = director_.get();
    if (!d) return nullptr;
    // TODO(issue 38): return d->get_route(); the director walks no village day before it.
    return nullptr;
}

double DirectorMapSource::distance() const {
    const DayDirector* d = director_.get();
    return d ? d->distance : 0.0;
}

MapPoint DirectorMapSource::map_point() const {
    const DayRoute* r = route();
    if (!r) return {0.0, 0.0};
    // TODO(issue 38): DayTurns::map_point(); until then the walker's sideways place in the rig.
    const DayDirector* d = director_.get();
    const double x = d->rig ? static_cast<double>(d->rig->get_position().x) : 0.0;
    return r->map_point(d->distance, x);
}

double DirectorMapSource::view_heading() const {
    const DayRoute* r = route();
    if (!r) return 0.0;
    // TODO(issue 38): DayTurns::view_heading(), which adds the walker's own turn at a corner.
    return heading_of(r->map_dir(director_.get()->distance));
}

ForkOffer DirectorMapSource::fork() const {
    const DayDirector* d = director_.get();
    return d ? d->get_fork() : ForkOffer{};
}

std::vector<DayDirector::MetEntry> DirectorMapSource::met_log() const {
    const DayDirector* d = director_.get();
    return d ? d->met_log : std::vector<DayDirector::MetEntry>{};
}

RunState* DirectorMapSource::run() const {
    const DayDirector* d = director_.get();
    return d ? d->run.get() : nullptr;
}

int fork_entry_count(const ForkOffer& offer) {
    if (offer.is_empty()) return 0;
    return 4 + (offer.called ? 1 : 0) + (offer.j ? 1 : 0);
}

double heading_of(GridDir dir) { return std::atan2(-static_cast<double>(dir.x), -static_cast<double>(dir.y)); }
