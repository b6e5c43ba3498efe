"""Writes a fuzz target's seeds into its saved corpus: each as seed-NAME in CORPUS/TARGET."""
import os


def write_seeds(corpus, target, seeds):
    folder = os.path.join(corpus, target)
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, "seed-" + name), "wb") as f:
            f.write(data)
