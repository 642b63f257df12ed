#pragma once

// Names HashSet for headers that only pass it around; include hash_set.h to use one.
struct HashMapHasherDefault;
template <typename T>
struct HashMapComparatorDefault;

template <typename TKey, typename Hasher = HashMapHasherDefault, typename Comparator = HashMapComparatorDefault<TKey>>
class HashSet;
