#pragma once

// Names HashMap for headers that only pass it around; include hash_map.h to use one.
struct HashMapHasherDefault;
template <typename T>
struct HashMapComparatorDefault;
template <typename T>
class DefaultTypedAllocator;
template <typename TKey, typename TValue>
struct HashMapElement;

template <typename TKey, typename TValue, typename Hasher = HashMapHasherDefault,
          typename Comparator = HashMapComparatorDefault<TKey>,
          typename Allocator = DefaultTypedAllocator<HashMapElement<TKey, TValue>>>
class HashMap;
