#pragma once

// Names AHashMap for headers that only pass it around; include a_hash_map.h to use one.
struct HashMapHasherDefault;
template <typename T>
struct HashMapComparatorDefault;

template <typename TKey, typename TValue, typename Hasher = HashMapHasherDefault,
          typename Comparator = HashMapComparatorDefault<TKey>>
class AHashMap;
