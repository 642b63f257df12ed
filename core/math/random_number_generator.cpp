/*
 * Registers the generator's methods and its seed and state properties with ClassDB, each property
 * bound to its setter and getter, so scripts reach the wrapped RandomPCG.
 */
#include "core/math/random_number_generator.h"

void RandomNumberGenerator::_bind_methods() {
    ClassDB::bind_method("set_seed", &RandomNumberGenerator::set_seed);
    ClassDB::bind_method("get_seed", &RandomNumberGenerator::get_seed);
    ClassDB::bind_method("set_state", &RandomNumberGenerator::set_state);
    ClassDB::bind_method("get_state", &RandomNumberGenerator::get_state);
    ClassDB::bind_method("randi", &RandomNumberGenerator::randi);
    ClassDB::bind_method("randf", &RandomNumberGenerator::randf);
    // Scripts may omit both arguments of randfn, which then default to mean 0 and deviation 1.
    ClassDB::bind_method("randfn", &RandomNumberGenerator::randfn, DEFVAL(0.0), DEFVAL(1.0));
    ClassDB::bind_method("randf_range", &RandomNumberGenerator::randf_range);
    ClassDB::bind_method("randi_range", &RandomNumberGenerator::randi_range);
    ClassDB::bind_method("rand_weighted", &RandomNumberGenerator::rand_weighted);
    ClassDB::bind_method("randomize", &RandomNumberGenerator::randomize);

    // Writing seed re-runs the PCG seeding, while writing state only overwrites the stream
    // position.
    ADD_PROPERTY(PropertyInfo(Variant::INT, "seed"), "set_seed", "get_seed");
    ADD_PROPERTY(PropertyInfo(Variant::INT, "state"), "set_state", "get_state");
    // The real values come from the clock; documentation shows 0.
    ADD_PROPERTY_DEFAULT("seed", 0);
    ADD_PROPERTY_DEFAULT("state", 0);
}
