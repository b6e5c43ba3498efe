// Placeholder until the DirectX probe lands.
