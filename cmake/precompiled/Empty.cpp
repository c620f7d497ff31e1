// The unit of a target that only precompiles headers for others; it has no code of its own.
