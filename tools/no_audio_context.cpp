// Preloaded into a program (LD_PRELOAD), makes every OpenAL context creation fail as a device
// that opens but takes no context does, so that a scenario can reach what the program does then.
//
//   LD_PRELOAD=build/tools/libno_audio_context.so build/tools/beep_probe

// OpenAL's alcCreateContext(ALCdevice*, const ALCint*); a null context is its failure.
extern "C" void* alcCreateContext(void*, const int*) {
  return nullptr;
}
