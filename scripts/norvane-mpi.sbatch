#!/usr/bin/env bash
# A Slurm batch job for norvane-mpi: one rank coordinates, the others search, one
# rank per node with every core of its node (the workers' default). The arguments of
# the job are norvane-mpi's. The checkpoint and results file sit in the directory the
# job was submitted from; after a preemption or a time limit, submit the job again
# with --resume norvane.checkpoint and nothing is lost.
#
#   sbatch scripts/norvane-mpi.sbatch --start 1111...0 --count 100
#   sbatch scripts/norvane-mpi.sbatch --resume norvane.checkpoint
#
#SBATCH --job-name=norvane
#SBATCH --nodes=9
#SBATCH --ntasks-per-node=1
#SBATCH --cpus-per-task=32
#SBATCH --time=24:00:00
#SBATCH --signal=B:TERM@120
#SBATCH --output=norvane-%j.log
set -euo pipefail

program=${NORVANE_MPI:-build/mpi/norvane-mpi}
extra=()
case " $* " in
  *" --resume "*) ;;
  *) extra=(--output norvane-finds.txt --checkpoint norvane.checkpoint) ;;
esac

# srun starts the ranks; Slurm's SIGTERM before the time limit reaches rank 0,
# which writes its checkpoint and stops the workers.
exec srun --kill-on-bad-exit=1 "$program" "${extra[@]}" "$@"
