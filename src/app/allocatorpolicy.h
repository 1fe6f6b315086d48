#pragma once

namespace quillmere::AllocatorPolicy {

// How glibc's allocator should serve a program that runs all day; before any thread starts.
void applyAtStart();

// Gives the heap's free pages back to the system (a ReturnFreedMemory for the parts that free
// much at once).
void returnFreedMemory();

} // namespace quillmere::AllocatorPolicy
