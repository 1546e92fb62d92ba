/*
 * Answers the maps' questions from a day director held by handle, looking the handle up at each
 * call and giving null, zero or an empty record once the director is gone. The walker's point and
 * heading come from the day's turns when there are any, else straight from the route at the
 * distance walked.
 */
#include "game/ui/day_map_source.h"

#include <cmath>

#include "game/meta/run_state.h"
#include "game/run/day_turns.h"

std::shared_ptr<DayMapSource> DirectorMapSource::of(DayDirector* director) {
    return std::make_shared<DirectorMapSource>(director);
}

const DayRoute* DirectorMapSource::route() const {
    const DayDirector* d = director_.get();
    return d ? d->get_route() : nullptr;
}

double DirectorMapSource::distance() const {
    const DayDirector* d = director_.get();
    return d ? d->distance : 0.0;
}

MapPoint DirectorMapSource::map_point() const {
    const DayRoute* r = route();
    // A route can only come from a live director, so past this check the director needs no null
    // test of its own.
    if (!r) return {0.0, 0.0};
    const DayDirector* d = director_.get();
    return d->turns ? d->turns->map_point() : r->map_point(d->distance);
}

double DirectorMapSource::view_heading() const {
    const DayRoute* r = route();
    if (!r) return 0.0;
    const DayDirector* d = director_.get();
    // The turns add the walker's own turn at a corner to the leg's heading.
    return d->turns ? d->turns->view_heading() : heading_of(r->map_dir(d->distance));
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

// North (0, -1) gives atan2(0, 1) = 0 and west (-1, 0) gives atan2(1, 0) = π/2.
double heading_of(GridDir dir) { return std::atan2(-static_cast<double>(dir.x), -static_cast<double>(dir.y)); }
